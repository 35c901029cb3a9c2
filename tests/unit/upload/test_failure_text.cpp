// Failed uploads in words: what happened and what to do for the errors the backends give,
// with the server's own words kept and the error whole as the detail.
#include "upload/failure_text.h"

#include <QTest>

using glimbrel::upload::explain_failure;

// Checks that explain_failure turns an upload error into a summary with advice and keeps the error
// itself as the detail. Each row pairs an error text with the complete summary expected for it, so
// a change of wording in the explanations has to be made here too.
class TestFailureText : public QObject {
    Q_OBJECT

  private slots:
    void errors_are_explained_data() {
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("summary");
        // This text is not quoted as the server's words, unlike the FTP reply in the next row.
        QTest::newRow("sftp log-in")
            << "Access denied for 'password'. Authentication that can continue: "
               "publickey,password"
            << "The server refused the user name or password. Check them in the server's "
               "settings.";
        // The reply is quoted whole, code and full stop included, so a second full stop follows
        // the closing quote.
        QTest::newRow("ftp log-in") << "530 Login incorrect."
                                    << "The server said: \"530 Login incorrect.\". The server "
                                       "refused the user name or password. Check them in the "
                                       "server's settings.";
        // Only the message after the S3 error code is quoted. The advice names the access key and
        // secret, although the plain HTTP 403 in the next row gets different advice.
        QTest::newRow("s3 secret")
            << "S3 answered 403 SignatureDoesNotMatch: The request signature we calculated does "
               "not match"
            << "The server said: \"The request signature we calculated does not match\". The "
               "storage service refused the access key or its secret. Check both in the "
               "server's settings.";
        // The quote starts after "the server said:", which leaves the status and the address out
        // of the summary.
        QTest::newRow("http refusal with the server's words")
            << "HTTP 403 Forbidden for url: https://h.test/up; the server said: quota exceeded"
            << "The server said: \"quota exceeded\". The server refused the upload. Check the "
               "key or the headers in the server's settings.";
        QTest::newRow("missing address")
            << "HTTP 404 Not Found for url: https://h.test/nowhere"
            << "The server has no upload address there. Check the upload URL in the server's "
               "settings.";
        QTest::newRow("time-out")
            << "Operation timed out after 30547 milliseconds with 0 bytes received"
            << "The server did not answer in time. Check the address and your network, then "
               "try again.";
        QTest::newRow("nobody listens")
            << "Could not reach 127.0.0.1: connection refused"
            << "The server could not be reached. Check the host name and port, and that the "
               "server is running.";
        QTest::newRow("remote folder")
            << "SFTP server: No such file"
            << "The server would not store the file there. Check the remote folder and that "
               "the user may write to it.";
        // No known cause matches, so the error itself goes into the summary. Its own full stop
        // ends that sentence and is not doubled.
        QTest::newRow("unknown, in its own words")
            << "Upload limit reached."
            << "The upload failed: Upload limit reached. Check the server's settings and try "
               "again.";
    }
    void errors_are_explained() {
        QFETCH(QString, error);
        QFETCH(QString, summary);
        const auto text = explain_failure(error.toStdString());
        QCOMPARE(QString::fromStdString(text.summary), summary);
        // The detail must equal the input exactly, because the summary may drop parts such as the
        // status, the address or the 30547 milliseconds.
        QCOMPARE(QString::fromStdString(text.detail), error);
    }
};

QTEST_MAIN(TestFailureText)
#include "test_failure_text.moc"

// Reading sftp_known_hosts strictly: which lines name a host, and which lines stop uploads.
#include "upload/sftp_known_hosts.h"

#include <QMessageAuthenticationCode>
#include <QTest>

using namespace glimbrel::upload;

namespace {

// Builds one string of the SSH wire format: a four-byte big-endian length, then the bytes. For
// "ssh-ed25519", 11 bytes long, the prefix is 00 00 00 0b.
QByteArray field(const QByteArray& bytes) {
    QByteArray out(4, '\0');
    const auto size = static_cast<quint32>(bytes.size());
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<char>(size >> (24 - 8 * i));
    return out + bytes;
}

// "ssh-ed25519 AAAA..." with a key blob of the right shape.
QByteArray key(char fill = 'k') {
    // The blob is 4 + 11 + 4 + 32 = 51 bytes, so its base64 is 68 characters with no padding. The
    // type and its space take 12 characters, which is what mid(12) strips further down.
    return "ssh-ed25519 " + (field("ssh-ed25519") + field(QByteArray(32, fill))).toBase64();
}

// OpenSSH's hashed form of a host name.
QByteArray hashed(const QByteArray& name) {
    // A fixed salt keeps the text the same on each run; it is the HMAC key, and the name is the
    // message.
    const QByteArray salt(20, 's');
    return "|1|" + salt.toBase64() + "|" +
           QMessageAuthenticationCode::hash(name, salt, QCryptographicHash::Sha1).toBase64();
}

} // namespace

// Both tests search for h.test in text built from the helpers above. A readable file must give an
// empty problem and the matching line numbers, while a damaged line must give a problem that names
// it.
class TestSftpKnownHosts : public QObject {
    Q_OBJECT

  private slots:
    void entries_of_a_host_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("lines");
        QTest::newRow("missing host") << "[other.test]:2222 " + key() + "\n" << 2222 << "";
        QTest::newRow("bracketed with port, among others")
            << "# recorded\n\n[other.test]:2222 " + key() + "\n[h.test]:2222 " + key('x') +
                   " comment\r\n"
            << 2222 << "4";
        QTest::newRow("other port") << "[h.test]:2200 " + key() + "\n" << 2222 << "";
        // For port 22 the bare name matches without brackets, also inside a comma list and in
        // another case. The last line has no line end and still counts.
        QTest::newRow("port 22, plain and in a list")
            << "h.test " + key() + "\nfoo,H.TEST " + key() << 22 << "1,2";
        // The hash covers the bracketed name together with its port, not the host alone.
        QTest::newRow("hashed") << hashed("[h.test]:2222") + " " + key() + "\n" << 2222 << "1";
        // Lines that match by pattern or carry a marker are reported like plain ones.
        QTest::newRow("wildcard and marker")
            << "[h.*]:2222 " + key() + "\n@revoked [h.test]:2222 " + key() << 2222 << "1,2";
        QTest::newRow("negated") << "![h.test]:2222 " + key() << 2222 << "";
    }
    void entries_of_a_host() {
        QFETCH(QByteArray, text);
        QFETCH(int, port);
        QFETCH(QString, lines);
        const auto found = find_known_host(text.toStdString(), "h.test", port, "/p/known");
        // Checked first, because a refused file might also return no lines and so pass the rows
        // that expect none.
        QVERIFY2(found.problem.empty(), found.problem.c_str());
        QStringList numbers;
        for (const int line : found.lines)
            numbers << QString::number(line);
        QCOMPARE(numbers.join(","), lines);
    }

    void damaged_lines_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("line");
        // An intact entry for the same host: finding it must not hide damage on another line,
        // before or after it.
        const QByteArray good = "[h.test]:2222 " + key() + "\n";
        // The explicit size is needed, since a plain C string would end at the NUL.
        QTest::newRow("NUL") << good + QByteArray("\0\n", 2) << 2;
        QTest::newRow("binary noise") << "\x89PNG\x1a\xff\n" + good << 1;
        QTest::newRow("host only") << good + "[h.test]:2222\n" << 2;
        // The cut at 40 leaves the 14-character host part, the 12-character type part and 14
        // characters of base64.
        QTest::newRow("torn append, no line end") << good + good.left(40) << 2;
        // Thirty bytes encode to valid base64, so only the inner length gives the cut away: it
        // announces 32 key bytes and 11 follow.
        QTest::newRow("key cut inside its blob")
            << "[h.test]:2222 ssh-ed25519 " +
                   (field("ssh-ed25519") + field(QByteArray(32, 'k'))).left(30).toBase64() + "\n"
            << 1;
        QTest::newRow("type other than the blob's")
            << "[h.test]:2222 ssh-rsa " + key().mid(12) + "\n"
            << 1;
        QTest::newRow("bad hashed host") << "|1|abc|" + key() + "\n" << 1;
        // Eight characters is a valid base64 length, so the alphabet is what must be checked.
        QTest::newRow("not base64") << QByteArray("[h.test]:2222 ssh-ed25519 AAAA$$$$\n") << 1;
    }
    void damaged_lines() {
        QFETCH(QByteArray, text);
        QFETCH(int, line);
        const auto found = find_known_host(text.toStdString(), "h.test", 2222, "/p/known");
        const QString problem = QString::fromStdString(found.problem);
        // arg() replaces both %1 markers with the same number. Only the start is compared, so the
        // advice after the path may change freely.
        QVERIFY2(problem.startsWith(QString("SFTP host keys unreadable: line %1 is damaged; "
                                            "upload refused.\nRemove line %1 of /p/known")
                                        .arg(line)),
                 found.problem.c_str());
        // The toast shows the first line only: it must stand on its own.
        QVERIFY(problem.section('\n', 0, 0).size() <= 80);
    }
};

// The .moc include below is needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestSftpKnownHosts)
#include "test_sftp_known_hosts.moc"

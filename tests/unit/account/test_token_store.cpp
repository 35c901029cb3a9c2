/*
 * Checks where a token lives when the credential store can be reached: in the store and not in
 * token.dat, with the file still read when the store has none, or in memory for this run. The
 * tests read the store entry and look for the file directly, because load_token() alone does not
 * show which place answered. init() clears the token before each test, so a leftover cannot decide
 * the next one.
 */
#include "account/token_store.h"
#include "core/credentials.h"
#include "core/settings.h"

#include "test_profile.h"

#include <QTest>

#include <fstream>

using namespace glimbrel;

// With the session's credential store.
class TestTokenStore : public QObject {
    Q_OBJECT

    test::TestProfile profile;
    std::filesystem::path token_file() const { return profile.user_dir() / "token.dat"; }

  private slots:
    void init() { account::clear_token(); }

    void token_goes_to_the_credential_store() {
        QVERIFY(account::save_token("tok_store"));
        QVERIFY(!std::filesystem::exists(token_file()));
        const auto stored = core::read_credential("glimbrel", "access_token");
        QCOMPARE(stored.value.value_or(""), std::string("tok_store"));
        QCOMPARE(account::load_token().value_or(""), std::string("tok_store"));
    }

    void store_wins_over_an_older_file_and_clear_removes_both() {
        std::filesystem::create_directories(profile.user_dir());
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before load_token() reads it.
        std::ofstream(token_file()) << "tok_old_file";
        QCOMPARE(account::load_token().value_or(""), std::string("tok_old_file"));
        QVERIFY(account::save_token("tok_new"));
        QCOMPARE(account::load_token().value_or(""), std::string("tok_new"));
        account::clear_token();
        QVERIFY(!std::filesystem::exists(token_file()));
        QVERIFY(!core::read_credential("glimbrel", "access_token").value);
        QVERIFY(!account::load_token());
    }

    // Not kept: held in memory only, and an older stored token goes so the next start is
    // signed out; a later kept sign-in or a sign-out replaces it.
    void token_for_this_run_only() {
        QVERIFY(account::save_token("tok_kept"));
        account::keep_token_for_this_run("tok_run");
        QCOMPARE(account::load_token().value_or(""), std::string("tok_run"));
        QVERIFY(!core::read_credential("glimbrel", "access_token").value);
        QVERIFY(!std::filesystem::exists(token_file()));

        QVERIFY(account::save_token("tok_kept_again"));
        QCOMPARE(account::load_token().value_or(""), std::string("tok_kept_again"));
        account::keep_token_for_this_run("tok_run");
        // Clearing has to drop the token held in memory too, which the checks of the store and the
        // file cannot see.
        account::clear_token();
        QVERIFY(!account::load_token());
    }
};

QTEST_GUILESS_MAIN(TestTokenStore)
#include "test_token_store.moc"

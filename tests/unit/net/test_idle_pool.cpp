// The pool that keeps logged-in connections between uploads, with a stand-in value that
// counts how many of its kind are alive.
#include "net/idle_pool.h"

#include <QTest>

#include <atomic>
#include <memory>

using glimbrel::net::IdlePool;
using namespace std::chrono_literals;

namespace {

// It counts the values still owned somewhere, which lets a test see when the pool destroys one. It
// is atomic because the pool's own thread may do the destroying.
std::atomic<int> alive{0};

// Move-only like a connection; `id` tells which one came back.
struct Probe {
    int id = 0;
    // A moved-from Probe has this cleared, so its destructor does not count the value down a
    // second time.
    bool owned = false;
    explicit Probe(int n) : id(n), owned(true) { ++alive; }
    // Ownership passes over with the value, so a move leaves the count as it was.
    Probe(Probe&& other) noexcept : id(other.id), owned(std::exchange(other.owned, false)) {}
    Probe& operator=(Probe&& other) noexcept {
        // The value being overwritten ends here and has to leave the count before the new one is
        // taken over.
        if (owned)
            --alive;
        id = other.id;
        owned = std::exchange(other.owned, false);
        return *this;
    }
    ~Probe() {
        if (owned)
            --alive;
    }
};

} // namespace

class TestIdlePool : public QObject {
    Q_OBJECT

  private slots:
    // The tests compare absolute counts, so each must start with nothing left alive from the one
    // before.
    void init() { QCOMPARE(alive.load(), 0); }

    void a_kept_value_serves_one_taker_of_its_key() {
        IdlePool<Probe> pool(10s);
        pool.keep("a", Probe(1));
        pool.keep("b", Probe(2));
        pool.keep("a", Probe(3));
        QVERIFY(!pool.take("c"));
        QCOMPARE(pool.take("a")->id, 3); // the most recently used first
        QCOMPARE(pool.take("a")->id, 1);
        QVERIFY(!pool.take("a"));
        // The taken values were temporaries and died with their statements, so only the one kept
        // under "b" remains.
        QCOMPARE(alive.load(), 1);
        QCOMPARE(pool.take("b")->id, 2);
    }

    void idle_values_are_dropped_after_the_idle_time() {
        IdlePool<Probe> pool(200ms);
        pool.keep("a", Probe(1));
        pool.keep("b", Probe(2));
        // The count falls without any call to the pool. The wait is generous so that a slow
        // machine does not fail it.
        QTRY_COMPARE_WITH_TIMEOUT(alive.load(), 0, 10000);
        QVERIFY(!pool.take("a"));
        // The pool's thread carries on after it had nothing to do.
        pool.keep("a", Probe(3));
        QTRY_COMPARE_WITH_TIMEOUT(alive.load(), 0, 10000);
    }

    void closing_drops_everything_and_keeps_nothing_more() {
        IdlePool<Probe> pool(10s);
        pool.keep("a", Probe(1));
        pool.keep("b", Probe(2));
        pool.close();
        // The count is read without waiting, so close() must have destroyed the values before it
        // returned.
        QCOMPARE(alive.load(), 0);
        pool.keep("a", Probe(3));
        QCOMPARE(alive.load(), 0);
        QVERIFY(!pool.take("a"));
    }

    void the_oldest_gives_way_when_many_are_kept() {
        IdlePool<Probe> pool(10s);
        // Nine values go in and eight stay, so Probe(0), the oldest, is the one destroyed.
        for (int i = 0; i < 9; ++i)
            pool.keep("a", Probe(i));
        QCOMPARE(alive.load(), 8);
        for (int i = 8; i > 0; --i)
            QCOMPARE(pool.take("a")->id, i);
        QVERIFY(!pool.take("a"));
    }

    void keys_are_digests_that_tell_every_part_apart() {
        using glimbrel::net::pool_key;
        const std::string key = pool_key({"host", "user", "secret"});
        QCOMPARE(key.size(), std::size_t(32));
        QVERIFY(key.find("secret") == std::string::npos);
        QCOMPARE(pool_key({"host", "user", "secret"}), key);
        QVERIFY(pool_key({"host", "user", "secreT"}) != key);
        // Joined together, both lists read "hostusersecret", so the borders between parts must go
        // into the digest too.
        QVERIFY(pool_key({"host", "users", "ecret"}) != key);
        // Even an empty part at the end counts and changes the key.
        QVERIFY(pool_key({"host", "user", "secret", ""}) != key);
    }
};

QTEST_GUILESS_MAIN(TestIdlePool)
#include "test_idle_pool.moc"

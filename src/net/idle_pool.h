// Logged-in connections kept for a short while after an upload, so that the next one to the
// same server skips the connect and the log-in. Each is kept under a key that digests
// everything that decided how it was made (server, user, credentials, trust), handed to one
// caller at a time, and dropped once it has been idle for the pool's idle time. At exit
// whatever is still kept is dropped; dropping never waits on the peer.
#pragma once

#include "core/worker_thread.h"

#include <chrono>
#include <condition_variable>
#include <initializer_list>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace glimbrel::net {

// How long a connection stays kept after its last use. Servers keep an idle log-in for
// minutes; this only has to bridge uploads made one after the other.
inline constexpr std::chrono::seconds CONNECTION_IDLE_TIME{30};

// A SHA-256 digest of `parts` (each length-prefixed, so no two lists give the same text):
// a pool key that holds no credential in the clear. Empty when it cannot be computed: keep
// nothing then.
std::string pool_key(std::initializer_list<std::string_view> parts);

// Runs `close` at exit, before the crypto library cleans up after itself at exit: dropping a
// connection may still use it.
void close_at_exit(void (*close)());

// While one lives on a thread, no pool hands that thread a kept connection: a connection
// test has to prove the log-in itself, not one made a few seconds before.
class FreshLogins {
  public:
    FreshLogins() { ++depth(); }
    ~FreshLogins() { --depth(); }
    FreshLogins(const FreshLogins&) = delete;
    FreshLogins& operator=(const FreshLogins&) = delete;
    static bool active() { return depth() > 0; }

  private:
    static int& depth() {
        thread_local int count = 0;
        return count;
    }
};

// `Value` is movable and ends its connection when destroyed, without waiting on the peer.
template <typename Value> class IdlePool {
  public:
    explicit IdlePool(std::chrono::milliseconds idle_time) : idle_time_(idle_time) {}
    IdlePool(const IdlePool&) = delete;
    IdlePool& operator=(const IdlePool&) = delete;
    ~IdlePool() { close(); }

    // The pool of `Value`s for the whole process. Never destroyed, since a worker that is
    // still uploading while the process exits may hand its value back; closed at exit.
    static IdlePool& process_wide() {
        static IdlePool* const pool = [] {
            auto* made = new IdlePool(CONNECTION_IDLE_TIME);
            close_at_exit([] { pool->close(); });
            return made;
        }();
        return *pool;
    }

    // The most recently kept value under `key`, now the caller's alone; nothing while the
    // thread asks for fresh log-ins.
    std::optional<Value> take(const std::string& key) {
        if (FreshLogins::active())
            return std::nullopt;
        const std::lock_guard lock(mutex_);
        for (auto it = kept_.rbegin(); it != kept_.rend(); ++it) {
            if (it->key == key) {
                Value value = std::move(it->value);
                kept_.erase(std::next(it).base());
                return value;
            }
        }
        return std::nullopt;
    }

    // Keeps `value` under `key` for the idle time. Once closed, or when the pool's thread
    // cannot start, the value is dropped at once.
    void keep(std::string key, Value value) {
        std::vector<Kept> dropped;
        std::unique_lock lock(mutex_);
        if (closed_ || !start_reaper())
            return;
        kept_.push_back({std::move(key), std::move(value), Clock::now() + idle_time_});
        if (kept_.size() > MAX_KEPT) {
            dropped.push_back(std::move(kept_.front()));
            kept_.erase(kept_.begin());
        }
        lock.unlock();
        changed_.notify_one();
    }

    // Drops every kept value and stops the pool's thread; later values are dropped at once.
    void close() {
        std::unique_lock lock(mutex_);
        closed_ = true;
        std::vector<Kept> dropped = std::move(kept_);
        kept_.clear();
        std::thread reaper = std::move(reaper_);
        lock.unlock();
        changed_.notify_all();
        if (reaper.joinable())
            reaper.join();
    }

  private:
    using Clock = std::chrono::steady_clock;
    // A few servers used one after the other, each with an upload or two at a time.
    static constexpr std::size_t MAX_KEPT = 8;

    struct Kept {
        std::string key;
        Value value;
        Clock::time_point expires;
    };

    bool start_reaper() {
        if (reaper_.joinable())
            return true;
        try {
            reaper_ = std::thread([this] {
                set_up_current_thread("connection-reaper");
                run_guarded("connection-reaper", [this] { reap(); });
            });
            return true;
        } catch (const std::system_error&) {
            return false;
        }
    }

    void reap() {
        std::unique_lock lock(mutex_);
        while (!closed_) {
            std::vector<Kept> expired;
            auto next = Clock::time_point::max();
            const auto now = Clock::now();
            for (auto it = kept_.begin(); it != kept_.end();) {
                if (it->expires <= now) {
                    expired.push_back(std::move(*it));
                    it = kept_.erase(it);
                } else {
                    next = std::min(next, it->expires);
                    ++it;
                }
            }
            if (!expired.empty()) {
                lock.unlock();
                expired.clear();
                lock.lock();
                continue;
            }
            if (next == Clock::time_point::max())
                changed_.wait(lock);
            else
                changed_.wait_until(lock, next);
        }
    }

    const std::chrono::milliseconds idle_time_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Kept> kept_; // oldest first
    std::thread reaper_;
    bool closed_ = false;
};

} // namespace glimbrel::net

// A small assertion harness for the cross-built tests, which run under Wine without the
// toolkit: each case is a function, each failed check prints where and what.
#pragma once

#include <windows.h>

#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace check {

inline int passed = 0;
inline int failed = 0;

template <typename T> std::string shown(const T& value) {
    std::ostringstream out;
    if constexpr (std::is_same_v<T, std::string>)
        out << '"' << value << '"';
    else
        out << value;
    return out.str();
}

inline void report(bool ok, const char* file, int line, const std::string& what) {
    ++(ok ? passed : failed);
    if (!ok)
        std::printf("FAIL %s:%d: %s\n", file, line, what.c_str());
}

struct Case {
    const char* name;
    std::function<void()> run;
};

// Runs every case, prints "N passed, N failed" and gives the exit code.
inline int run(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        const int before = failed;
        const ULONGLONG start = GetTickCount64();
        try {
            c.run();
        } catch (const std::exception& e) {
            report(false, c.name, 0, std::string("exception: ") + e.what());
        }
        std::printf("%s %s (%llu ms)\n", failed == before ? "ok  " : "FAIL", c.name,
                    GetTickCount64() - start);
        std::fflush(stdout);
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed ? 1 : 0;
}

} // namespace check

#define CHECK(cond) check::report(static_cast<bool>(cond), __FILE__, __LINE__, #cond)
#define CHECK_EQ(actual, expected)                                                                 \
    do {                                                                                           \
        const auto& a_ = (actual);                                                                 \
        const auto& e_ = (expected);                                                               \
        check::report(a_ == e_, __FILE__, __LINE__,                                                \
                      std::string(#actual " == " #expected ": got ") + check::shown(a_) +          \
                          ", expected " + check::shown(e_));                                       \
    } while (0)

// sftp_known_hosts as a torn append, another program or a user may have left it.
#include "upload/sftp_known_hosts.h"

#include "fuzz_support.h"

#include <algorithm>

using namespace glimbrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::bytes_of(data, size);
    // One more than the newlines, so an unterminated last line counts: "a\nb" gives 2, empty text
    // 1.
    const auto lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    for (const int port : {22, 2222}) {
        const auto found = upload::find_known_host(text, "h.test", port, "/p/sftp_known_hosts");
        // Checking the last number is enough to bound them all, since the order is checked below.
        if (!found.problem.empty() && !found.lines.empty() && found.lines.back() > lines)
            __builtin_trap();
        if (!found.problem.empty() &&
            found.problem.find("/p/sftp_known_hosts") == std::string::npos)
            __builtin_trap();
        // Equal neighbours pass; only a line number smaller than the one before it traps.
        if (!std::is_sorted(found.lines.begin(), found.lines.end()))
            __builtin_trap();
    }
    return 0;
}

/*
 * Reads the fuzz input as a login answer: the session's user must dump, or LoginError must say
 * something.
 */
#include "account/service_replies.h"

#include "fuzz_answer.h"

using namespace glimbrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const auto session = account::read_login_reply(fuzz::answer_of(fuzz::bytes_of(data, size)));
        (void)session.user.dump();
    } catch (const account::LoginError& e) {
        if (std::string(e.what()).empty())
            __builtin_trap();
    }
    return 0;
}

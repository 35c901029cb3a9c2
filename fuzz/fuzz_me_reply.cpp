/*
 * Reads the fuzz input as an answer about the user; with no try here, any exception ends the run.
 */
#include "account/service_replies.h"

#include "fuzz_answer.h"

using namespace glimbrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto reply = account::read_me_reply(fuzz::answer_of(fuzz::bytes_of(data, size)));
    if (reply.kind == account::MeReply::Kind::user && !reply.user.is_object())
        __builtin_trap();
    (void)reply.user.dump();
    return 0;
}

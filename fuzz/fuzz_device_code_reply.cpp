/*
 * Reads the fuzz input as a device code answer, which must give usable values or throw
 * DeviceFlowError.
 */
#include "account/service_replies.h"

#include "fuzz_answer.h"

using namespace glimbrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const auto reply =
            account::read_device_code_reply(fuzz::answer_of(fuzz::bytes_of(data, size)));
        const auto& code = reply.code;
        // Zero passes for both times; a negative one traps.
        if (code.interval < 0 || code.expires_in < 0 || code.device_code.empty())
            __builtin_trap();
        (void)reply.body.dump();
    } catch (const account::DeviceFlowError&) {
    }
    return 0;
}

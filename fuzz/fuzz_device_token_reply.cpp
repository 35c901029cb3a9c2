/*
 * Reads the fuzz input as a device token answer; DeviceFlowError is accepted, any other exception
 * ends the run.
 */
#include "account/service_replies.h"

#include "fuzz_answer.h"

using namespace glimbrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const auto poll =
            account::read_device_token_reply(fuzz::answer_of(fuzz::bytes_of(data, size)));
        (void)poll.body.dump();
    } catch (const account::DeviceFlowError&) {
    }
    return 0;
}

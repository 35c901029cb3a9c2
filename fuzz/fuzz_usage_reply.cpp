/*
 * Feeds arbitrary bytes as a service answer to the usage reader and serialises any record it
 * gives.
 */
#include "account/service_replies.h"

#include "fuzz_answer.h"

using namespace glimbrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (const auto usage = account::read_usage_reply(fuzz::answer_of(fuzz::bytes_of(data, size))))
        (void)usage->dump();
    return 0;
}

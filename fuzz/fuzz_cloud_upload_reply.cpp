/*
 * Reads the fuzz input as the answer to a cloud upload: either the result dumps, or HttpError
 * carries a short message.
 */
#include "account/service_replies.h"

#include "fuzz_answer.h"

using namespace glimbrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        (void)account::read_cloud_upload_reply(fuzz::answer_of(fuzz::bytes_of(data, size))).dump();
    } catch (const account::HttpError& e) {
        // A message is one short line, whatever the body held.
        const std::string message = e.what();
        if (message.empty() || message.size() > 1000 || message.find('\n') != std::string::npos)
            __builtin_trap();
        // Outside the try, so a body that cannot be dumped ends the run.
        if (e.body)
            (void)e.body->dump();
    }
    return 0;
}

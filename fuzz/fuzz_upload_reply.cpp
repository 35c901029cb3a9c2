// A custom upload server's answer, and the built-in cloud's, as the HTTP backend reads them.
#include "upload/server_entry.h"
#include "upload/upload_reply.h"

#include "net/url_text.h"

#include "fuzz_answer.h"

using namespace glimbrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const std::string link =
            upload::read_upload_reply(fuzz::answer_of(fuzz::bytes_of(data, size)), "url");
        if (!link.empty() && net::link_problem(link))
            __builtin_trap();
    } catch (const upload::UploadFailure& e) {
        if (std::string(e.what()).find('\n') != std::string::npos)
            __builtin_trap();
    }
    return 0;
}

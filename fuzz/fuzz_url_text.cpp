// The link check, URL redaction and excerpts, with the promises they make.
#include "net/url_text.h"

#include "fuzz_support.h"

using namespace glimbrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::bytes_of(data, size);
    if (!net::link_problem(text)) {
        if (text.size() > net::MAX_LINK_LENGTH ||
            (text.rfind("http", 0) != 0 && text.rfind("HTTP", 0) != 0 &&
             text.find("://") == std::string_view::npos))
            __builtin_trap();
        // Read as unsigned, or bytes from 0x80 up could compare as negative and trip the
        // control-character test.
        for (const unsigned char c : text)
            if (c < 0x20 || c == 0x7f || c == ' ')
                __builtin_trap();
    }
    const std::string redacted = net::redact_url(text);
    if (redacted.size() > text.size() || redacted.find('?') != std::string::npos)
        __builtin_trap();
    (void)net::redact_urls(text);
    const std::string short_text = net::excerpt(text, 40);
    // 163 bytes: 40 characters of at most four UTF-8 bytes each, plus three.
    if (short_text.size() > 40 * 4 + 3)
        __builtin_trap();
    for (const unsigned char c : short_text)
        if (c < 0x20 || c == 0x7f)
            __builtin_trap();
    return 0;
}

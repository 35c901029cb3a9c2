// The report's scrubber over texts of any length: token-like text, URLs with secrets, known
// secret values and the user name, as the log tail and the settings strings bring them.
// The first byte stretches the rest to up to 2 MiB (a word of 40 000 zeros is one byte
// repeated), the first line of the rest becomes a known secret.
#include "support/redaction.h"

#include "fuzz_support.h"

#include <string>

using namespace glimbrel;

namespace {

constexpr std::size_t STRETCH_STEP = 8 * 1024;

// Capital letters only: no marker the scrubber writes ("<redacted>", "<user>", the note of
// what was left out) can spell it.
std::string secret_of(std::string_view line) {
    std::string secret;
    for (const unsigned char c : line.substr(0, 24))
        secret += static_cast<char>('A' + c % 26);
    return secret;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    const std::string_view input = fuzz::bytes_of(data + 1, size - 1);
    const std::size_t newline = input.find('\n');
    const std::string secret = secret_of(input.substr(0, newline));
    const std::string_view body =
        newline == std::string_view::npos ? input : input.substr(newline + 1);
    std::string text(body);
    const std::size_t length = data[0] * STRETCH_STEP;
    while (!body.empty() && text.size() < length)
        text += body;

    nlohmann::ordered_json payload = {
        {"log_tail", text},
        {"app", {{"settings", {{"upload_url", std::string(body)}, {"name", secret + text}}}}},
        {"list", {std::string(body), 1, nullptr}}};
    support::scrub_strings(payload, {secret});
    const std::string scrubbed =
        payload.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    if (secret.size() >= 4 && scrubbed.find(secret) != std::string::npos)
        __builtin_trap();
    return 0;
}

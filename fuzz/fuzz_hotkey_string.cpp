#include "hotkeys/hotkey_string.h"

#include "fuzz_support.h"

using namespace glimbrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::bytes_of(data, size);
    const auto [modifiers, key] = hotkeys::parse_hotkey_string(
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    // Either no combination at all or a key with it.
    if ((modifiers == 0) != (key == 0) && key == 0)
        __builtin_trap();
    return 0;
}

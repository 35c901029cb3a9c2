// settings.json as a crash, another program or a user may have left it.
#include "core/settings.h"

#include "fuzz_support.h"

#include "core/logging.h"

#include <filesystem>

using namespace glimbrel;

// Every input that does not load is logged: into a file, not over the fuzzer's report.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    log::log_to_file(settings::user_dir() / "fuzz.log");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto path = settings::settings_path();
    fuzz::write_input(path, data, size);
    const settings::Record record = settings::load_settings();
    if (!record.is_object() || !record["upload_servers"].is_array())
        __builtin_trap();
    (void)record.dump();
    std::error_code ignored;
    std::filesystem::remove(path.string() + ".bad", ignored);
    return 0;
}

// upload_history.json as a crash, another program or a user may have left it.
#include "upload/upload_history.h"

#include "fuzz_support.h"

#include "core/logging.h"
#include "core/settings.h"

using namespace glimbrel;

// Every input that does not load is logged: into a file, not over the fuzzer's report.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    log::log_to_file(settings::user_dir() / "fuzz.log");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto path = upload::upload_history_path();
    fuzz::write_input(path, data, size);
    for (const auto& entry : upload::load_upload_history())
        if (entry.ts < 0)
            __builtin_trap();
    upload::save_upload_entry("https://x.test/new.png");
    const auto after = upload::load_upload_history();
    if (after.size() > upload::HISTORY_LIMIT)
        __builtin_trap();
    return 0;
}

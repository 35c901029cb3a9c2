// A recent capture's record as a crash, another program or a user may have left it: listed
// and loaded without harm, and what loads is written back and reads the same.
#include "recent/capture_store.h"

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
    fuzz::write_input(recent::captures_dir() / "0000.json", data, size);
    for (const recent::Capture& capture : recent::list_captures()) {
        const auto again = recent::capture_from_json(
            nlohmann::ordered_json::parse(recent::to_json(capture).dump()));
        if (!again || again->id != capture.id || again->marks != capture.marks ||
            again->size != capture.size || again->saved_path != capture.saved_path)
            __builtin_trap();
    }
    recent::load_capture("0000");
    return 0;
}

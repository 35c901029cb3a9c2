#include "update/start_release.h"

#include "core/logging.h"
#include "platform/process_launch.h"

#include <iterator>
#include <vector>

namespace glimbrel::update {
namespace {

// Silent Inno Setup upgrade: no wizard pages, message boxes answered, no restart of
// Windows, no cancel button, no opening prompt; the product's own switch starts the
// program again when the installer has finished.
constexpr const char* SWITCHES[] = {"/VERYSILENT", "/SUPPRESSMSGBOXES", "/NORESTART", "/NOCANCEL",
                                    "/SP-",        "/AUTOUPGRADE=1"};

std::string utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

} // namespace

std::optional<std::string> start_release(const std::filesystem::path& installer,
                                         const std::filesystem::path&) {
    const std::string program = utf8(installer);
    const std::vector<std::string> switches(std::begin(SWITCHES), std::end(SWITCHES));
    std::vector<std::string> words{program};
    words.insert(words.end(), switches.begin(), switches.end());
    const auto updater = log::get("glimbrel.updater");
    updater->info("Launching installer detached: {}", platform::windows_command_line(words));
    auto failure = platform::start_detached(program, switches, true);
    if (failure && failure->access_denied) {
        // Some job objects (a terminal, a scheduler) forbid leaving them.
        updater->warn("CREATE_BREAKAWAY_FROM_JOB denied — retrying without that flag");
        failure = platform::start_detached(program, switches, false);
    }
    if (failure)
        return failure->message;
    return std::nullopt;
}

} // namespace glimbrel::update

#include "core/logging.h"

#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/dist_sink.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <cxxabi.h>
#include <mutex>
#include <typeinfo>

namespace glimbrel::log {
namespace {

// The level names the log file has always used, which the diagnostics reader expects.
class LevelNameFlag final : public spdlog::custom_flag_formatter {
  public:
    void format(const spdlog::details::log_msg& msg, const std::tm&,
                spdlog::memory_buf_t& dest) override {
        // Indexed by spdlog's level value, so the order must follow its enum: trace and debug
        // share "DEBUG", and the last entry stands for off.
        static constexpr std::string_view NAMES[] = {"DEBUG", "DEBUG",    "INFO",  "WARNING",
                                                     "ERROR", "CRITICAL", "NOTSET"};
        const auto name = NAMES[static_cast<int>(msg.level)];
        dest.append(name.data(), name.data() + name.size());
    }
    // spdlog clones a formatter together with its custom flags, so each copy needs its own
    // instance.
    std::unique_ptr<custom_flag_formatter> clone() const override {
        return std::make_unique<LevelNameFlag>();
    }
};

std::unique_ptr<spdlog::formatter> line_formatter() {
    auto formatter = std::make_unique<spdlog::pattern_formatter>();
    // The flag is added before the pattern is set, because setting the pattern compiles it and
    // looks up `*` then.
    formatter->add_flag<LevelNameFlag>('*').set_pattern("%Y-%m-%d %H:%M:%S %* %n: %v");
    return formatter;
}

struct Sinks {
    std::shared_ptr<spdlog::sinks::dist_sink_mt> shared =
        std::make_shared<spdlog::sinks::dist_sink_mt>();
    std::mutex mutex;

    Sinks() {
        auto err = std::make_shared<spdlog::sinks::stderr_sink_mt>();
        err->set_formatter(line_formatter());
        shared->add_sink(err);
    }
};

Sinks& sinks() {
    static Sinks instance;
    return instance;
}

} // namespace

std::shared_ptr<spdlog::logger> get(const std::string& name) {
    auto& s = sinks();
    // Held across lookup and registration: two threads asking for a new name could otherwise both
    // miss it, and registering a name twice throws.
    std::lock_guard lock(s.mutex);
    if (auto existing = spdlog::get(name))
        return existing;
    auto logger = std::make_shared<spdlog::logger>(name, s.shared);
    // Info messages are dropped unless the logger's level is lowered.
    logger->set_level(spdlog::level::warn);
    logger->flush_on(spdlog::level::warn);
    spdlog::register_logger(logger);
    return logger;
}

void log_to_file(const std::filesystem::path& path) {
    // A file already past the bound (streams of the process write to it as well) is set
    // aside at the first line.
    auto file =
        std::make_shared<spdlog::sinks::rotating_file_sink_mt>(path.string(), MAX_LOG_BYTES, 1);
    file->set_formatter(line_formatter());
    sinks().shared->set_sinks({file});
}

std::string describe(const std::exception& e) {
    int status = 0;
    const char* mangled = typeid(e).name();
    // The demangler allocates with malloc, hence std::free. If it fails, the mangled name is used.
    // A std::runtime_error saying "disk full" gives "std::runtime_error: disk full".
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return std::string(status == 0 ? demangled.get() : mangled) + ": " + e.what();
}

} // namespace glimbrel::log

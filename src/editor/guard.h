// Failure boundaries of the editor: a failing piece of work is logged (or ignored) and the
// caller carries on with whatever state it had.
#pragma once

#include "core/logging.h"

#include <spdlog/logger.h>

#include <exception>
#include <string_view>

namespace glimbrel::editor {

inline spdlog::logger& canvas_log() {
    static const auto logger = glimbrel::log::get("glimbrel.canvas");
    return *logger;
}

inline spdlog::logger& editor_log() {
    static const auto logger = glimbrel::log::get("glimbrel.editor");
    return *logger;
}

// Runs `work`; a failure is logged at WARNING as `message` followed by its description.
// Returns whether `work` finished.
template <class Work>
bool run_logged(spdlog::logger& logger, std::string_view message, Work&& work) {
    try {
        work();
        return true;
    } catch (const std::exception& e) {
        logger.warn("{}\n{}", message, glimbrel::log::describe(e));
    } catch (...) {
        logger.warn("{}\nunknown failure", message);
    }
    return false;
}

// Runs `work` and ignores any failure of it. Returns whether `work` finished.
template <class Work> bool run_quietly(Work&& work) {
    try {
        work();
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace glimbrel::editor

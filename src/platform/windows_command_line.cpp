#include "platform/process_launch.h"

// Plain text work, the same on every system, so that it is tested where the tests run.
namespace glimbrel::platform {
namespace {

void append_quoted(std::string& line, const std::string& argument) {
    const bool quote = argument.empty() || argument.find_first_of(" \t") != std::string::npos;
    if (quote)
        line += '"';
    size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count only in front of a quote: there each one is doubled, and the
        // quote itself is escaped.
        line.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        line += c;
    }
    // Before the closing quote they are doubled too, or they would escape it.
    line.append(quote ? backslashes * 2 : backslashes, '\\');
    if (quote)
        line += '"';
}

} // namespace

std::string windows_command_line(const std::vector<std::string>& arguments) {
    std::string line;
    for (const std::string& argument : arguments) {
        if (!line.empty())
            line += ' ';
        append_quoted(line, argument);
    }
    return line;
}

} // namespace glimbrel::platform

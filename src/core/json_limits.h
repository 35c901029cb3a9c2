// Reading JSON that comes from outside (server replies, files other programs or a crash may
// have left): nesting is bounded before anything walks the value recursively, and numbers
// are range-checked before they are converted.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace glimbrel::core {

// Deep enough for any record the program reads (settings, replies, caches are at most a few
// levels deep), shallow enough that dumping, copying or comparing never nears a stack limit,
// even on a worker thread.
inline constexpr int JSON_MAX_DEPTH = 64;

struct ParsedJson {
    enum class Problem { none, not_json, too_deep };
    std::optional<nlohmann::ordered_json> value;
    Problem problem = Problem::none;
    std::string error; // why there is no value, e.g. "JSON nested deeper than 64 levels"
};

// `text` parsed as JSON; no value when it is not JSON or nests arrays and objects deeper
// than `max_depth`.
ParsedJson parse_json_bounded(std::string_view text, int max_depth = JSON_MAX_DEPTH);

// Follows JSON text one character at a time: whether it is inside a string, and how deep
// arrays and objects nest outside strings (a closing bracket at depth 0 is ignored).
class JsonNesting {
  public:
    // Takes the next character; true when it lies outside every string (quotes included
    // in the string).
    bool step(char c) {
        if (in_string_) {
            if (escaped_)
                escaped_ = false;
            else if (c == '\\')
                escaped_ = true;
            else if (c == '"')
                in_string_ = false;
            return false;
        }
        if (c == '"') {
            in_string_ = true;
            return false;
        }
        if (c == '[' || c == '{')
            ++depth_;
        else if ((c == ']' || c == '}') && depth_ > 0)
            --depth_;
        return true;
    }
    int depth() const { return depth_; }

  private:
    int depth_ = 0;
    bool in_string_ = false;
    bool escaped_ = false;
};

// True when `text` nests arrays and objects at most `max_depth` deep (strings are skipped;
// the text need not be valid JSON).
bool json_depth_within(std::string_view text, int max_depth = JSON_MAX_DEPTH);

// The value as a whole number when it is a number (or a text of digits when `accept_text`)
// within [lowest, highest]; fractions are truncated. Nothing otherwise.
std::optional<std::int64_t> whole_number_in(const nlohmann::ordered_json& value,
                                            std::int64_t lowest, std::int64_t highest,
                                            bool accept_text = false);

} // namespace glimbrel::core

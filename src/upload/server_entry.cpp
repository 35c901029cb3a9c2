/*
 * Turns the loosely typed JSON of a server entry into the texts, ports and flags the backends work
 * with. The readers go through find(), which makes an absent key, a null value and an entry that
 * is no object look alike, and then choose between fallback and UploadFailure.
 */
#include "upload/server_entry.h"

#include "core/user_folders.h"

#include <charconv>

namespace glimbrel::upload {
namespace {

const nlohmann::ordered_json* find(const ServerEntry& entry, const std::string& key) {
    if (!entry.is_object())
        return nullptr;
    const auto it = entry.find(key);
    // The pointer leads into `entry` and holds only while that lives unchanged.
    return it == entry.end() || it->is_null() ? nullptr : &*it;
}

std::string as_text(const nlohmann::ordered_json& value) {
    // A number or boolean becomes its JSON text, so 22 reads as "22".
    return value.is_string() ? value.get<std::string>() : value.dump();
}

} // namespace

std::string text_or(const ServerEntry& entry, const std::string& key, const std::string& fallback) {
    const auto* value = find(entry, key);
    return value ? as_text(*value) : fallback;
}

std::string required_text(const ServerEntry& entry, const std::string& key) {
    const auto* value = find(entry, key);
    if (!value)
        throw UploadFailure("Missing required key: " + key);
    return as_text(*value);
}

int port_or(const ServerEntry& entry, const std::string& key, int fallback) {
    const auto* value = find(entry, key);
    if (!value)
        return fallback;
    // Stays out of range for values that are neither integer nor string, such as 22.5, so the
    // check below refuses them.
    long long port = -1;
    if (value->is_number_integer()) {
        port = value->get<long long>();
    } else if (value->is_string()) {
        const auto& text = value->get_ref<const std::string&>();
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
        // The whole text must be digits: "22x" parses as 22 but stops before its end.
        if (error != std::errc() || end != text.data() + text.size())
            port = -1;
    }
    if (port < 1 || port > 65535)
        throw UploadFailure("Invalid " + key + ": " + as_text(*value));
    return static_cast<int>(port);
}

bool flag_or(const ServerEntry& entry, const std::string& key, bool fallback) {
    const auto* value = find(entry, key);
    if (!value)
        return fallback;
    if (value->is_boolean())
        return value->get<bool>();
    if (value->is_number())
        return value->get<double>() != 0;
    // Only emptiness counts, so "false" and "0" are true.
    if (value->is_string())
        return !value->get_ref<const std::string&>().empty();
    return fallback;
}

std::string expand_home(const std::string& path) {
    // "~name/key" is left unchanged.
    if (path == "~" || path.rfind("~/", 0) == 0)
        return core::home_dir().string() + path.substr(1);
    return path;
}

} // namespace glimbrel::upload

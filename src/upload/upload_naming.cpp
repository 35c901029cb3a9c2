/*
 * Makes random file names and joins them to a base with exactly one slash between, using only
 * strings and the entry's url_prefix.
 */
#include "upload/upload_naming.h"

#include <random>

namespace glimbrel::upload {

std::string make_file_name(std::string_view ext) {
    static constexpr std::string_view ALPHABET = "abcdefghijklmnopqrstuvwxyz0123456789";
    // Names need to be unlikely to collide, not unguessable; one engine per thread keeps
    // concurrent uploads apart without a lock.
    thread_local std::mt19937 engine{std::random_device{}()};
    // Both bounds are inclusive, hence the minus one: the index runs from 0 to 35.
    std::uniform_int_distribution<std::size_t> pick(0, ALPHABET.size() - 1);
    std::string name = "gl_";
    for (int i = 0; i < 10; ++i)
        name += ALPHABET[pick(engine)];
    name += '.';
    name += ext;
    return name;
}

std::string_view without_trailing_slashes(std::string_view text) {
    const auto end = text.find_last_not_of('/');
    // "a/b//" gives end 2 and so "a/b"; empty or all-slash text gives an empty view. The result
    // points into `text`, which must outlive it.
    return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

std::string join_with_slash(std::string_view base, std::string_view name) {
    std::string joined(without_trailing_slashes(base));
    joined += '/';
    joined += name;
    return joined;
}

std::string prefixed_link(const ServerEntry& config, std::string_view file_name) {
    return join_with_slash(text_or(config, "url_prefix", ""), file_name);
}

std::string image_content_type(std::string_view ext) {
    return ext == "png" ? "image/png" : "image/jpeg";
}

} // namespace glimbrel::upload

/*
 * Takes the link out of a server's JSON answer in three steps: parse, read the key as text, check
 * the text. An empty string means no link was named, and UploadFailure means the answer or link
 * must not be used.
 */
#include "upload/upload_reply.h"

#include "upload/server_entry.h"

#include "net/json_body.h"
#include "net/url_text.h"

namespace glimbrel::upload {

std::optional<std::string> optional_text(const nlohmann::ordered_json& record,
                                         const std::string& key) {
    const auto value = record.find(key);
    if (value == record.end() || value->is_null())
        return std::nullopt;
    // A number 42 under the key comes back as "42" and then has to pass the link check like other
    // text.
    return value->is_string() ? value->get<std::string>() : value->dump();
}

std::string checked_link(const std::optional<std::string>& link) {
    if (!link || link->empty())
        return {};
    if (const auto problem = net::link_problem(*link))
        throw UploadFailure("The server answered with no usable link (" + *problem +
                            "): " + net::excerpt(*link, 60));
    return *link;
}

std::string read_upload_reply(const net::Result& result, const std::string& key) {
    if (!net::is_json_answer(result))
        return {};
    const auto parsed = net::parse_json(result);
    // Only excessive nesting is an error here; other unparsable text falls through to the empty
    // result below.
    if (parsed.problem == core::ParsedJson::Problem::too_deep)
        throw UploadFailure("Unreadable answer from the upload server: " + parsed.error);
    if (!parsed.value || !parsed.value->is_object())
        return {};
    return checked_link(optional_text(*parsed.value, key));
}

} // namespace glimbrel::upload

// The rules of the upload-server list that both server editors follow, on settings records.
#pragma once

#include "core/settings.h"
#include "upload/server_entry.h"

#include <optional>
#include <string>

namespace glimbrel::settings_ui {

// What "+ Add" stores before the user edits it.
upload::ServerEntry new_server_entry();

// The id of an entry as text (empty when it has none).
std::string id_of(const upload::ServerEntry& entry);
// The entry of `record`'s upload_servers with that id, or null.
const upload::ServerEntry* find_server(const settings::Record& record, const std::string& id);

// A form's config as it is stored or tested in place of `replaced` (null for none): an HTTP
// config keeps the headers other than Authorization that the replaced entry carries, such
// as the built-in entry's upload key.
upload::ServerEntry with_kept_headers(upload::ServerEntry config,
                                      const upload::ServerEntry* replaced);

// Whether a header name is Authorization, in any case.
bool is_auth_header(const std::string& name);

// The first header name that a request cannot carry (empty, or holding a blank or a colon).
std::optional<std::string> bad_header_name(const upload::ServerEntry& entry);

} // namespace glimbrel::settings_ui

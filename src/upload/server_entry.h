// Reading the keys of a server entry. Absent (or null) keys give the fallback; a key that
// is present with an empty value is used unchanged.
#pragma once

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

namespace glimbrel::upload {

// One element of the settings' upload_servers: id, name, type and the keys of its type.
using ServerEntry = nlohmann::ordered_json;

// A failure inside a backend, worded for the user; the backend frame turns it into the
// result's error.
class UploadFailure : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

std::string text_or(const ServerEntry& entry, const std::string& key, const std::string& fallback);
// Throws UploadFailure naming the key when it is absent.
std::string required_text(const ServerEntry& entry, const std::string& key);
// A TCP port given as a number or as digits; throws UploadFailure for anything else.
int port_or(const ServerEntry& entry, const std::string& key, int fallback);
bool flag_or(const ServerEntry& entry, const std::string& key, bool fallback);
// A key file path as the SFTP backend reads it: a leading "~" stands for the home folder.
std::string expand_home(const std::string& path);

} // namespace glimbrel::upload

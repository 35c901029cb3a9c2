// Standard output and error for a process started without them (from a desktop launcher).
#pragma once

#include <string>

namespace glimbrel::platform {

// Each of standard output and standard error that the process lacks is opened on the file
// at `path`, appended to. Streams the process has are left alone.
void redirect_missing_std_streams(const std::string& path);

} // namespace glimbrel::platform

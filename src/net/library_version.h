// The version of the transport library the program runs with, for diagnostics.
#pragma once

#include <string>

namespace glimbrel::net {

// For example "8.1.2", as the loaded library reports it.
std::string library_version();

} // namespace glimbrel::net

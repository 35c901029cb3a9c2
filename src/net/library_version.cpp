/*
 * Asks libcurl for its version at run time; empty when it reports none.
 */
#include "net/library_version.h"

#include <curl/curl.h>

namespace glimbrel::net {

std::string library_version() {
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    return info && info->version ? info->version : "";
}

} // namespace glimbrel::net

/*
 * Appends the path to the base URL unchanged, so any slash between them must come from one of the
 * two.
 */
#include "onboarding/service_pages.h"

#include "core/build_info.h"
#include "core/logging.h"
#include "platform/shell.h"

#include <string>

namespace glimbrel::onboarding {

void open_service_page(const char* path) {
    const std::string url = api_base() + path;
    if (!platform::open_url(url))
        log::get("glimbrel")->warn("No web browser opened {}", url);
}

} // namespace glimbrel::onboarding

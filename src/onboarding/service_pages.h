// Pages of the web service, opened in the default web browser.
#pragma once

namespace glimbrel::onboarding {

// `path` on the service base URL; a missing browser is logged.
void open_service_page(const char* path);

} // namespace glimbrel::onboarding

// The interface asks for "Segoe UI", "Consolas" and "Arial"; elsewhere they are stood in
// for by installed faces of the same kind.
#pragma once

namespace glimbrel::app {

// Needs the application object.
void install_font_substitutes();

} // namespace glimbrel::app

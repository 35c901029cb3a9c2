// Where this system's programs look for a picture's PNG bytes on the clipboard, beside the
// image/png of the toolkit.
#pragma once

#include <QStringList>

namespace glimbrel::platform {

// Further clipboard formats, in the toolkit's names, that carry the same PNG bytes.
QStringList png_clipboard_formats();

} // namespace glimbrel::platform

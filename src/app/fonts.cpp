#include "app/fonts.h"

#include <QFont>
#include <QStringList>

namespace glimbrel::app {

void install_font_substitutes() {
    // Each list is tried in order; Liberation Sans has Arial's metrics, so annotation text
    // keeps its size and line breaks.
    QFont::insertSubstitutions("Segoe UI", {"DejaVu Sans", "Liberation Sans"});
    QFont::insertSubstitutions("Consolas", {"DejaVu Sans Mono", "Liberation Mono"});
    QFont::insertSubstitutions("Arial", {"Liberation Sans"});
}

} // namespace glimbrel::app

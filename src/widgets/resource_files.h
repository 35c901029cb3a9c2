// Files that ship beside the program in resources/.
#pragma once

#include <QStringList>

namespace glimbrel::widgets {

// Where `name` may be, in the order to try: beside the program, in resources/ beside it,
// in share/glimbrel/ of the prefix the program is installed in, and in the source tree's
// resources/ (a build that is run where it was built).
QStringList resource_candidates(const QString& name);

} // namespace glimbrel::widgets

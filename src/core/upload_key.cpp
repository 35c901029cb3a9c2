// The upload key in a translation unit of its own: a test program can link its own
// definition in place of this one and so run a keyed build's path.
#include "core/build_info.h"

namespace glimbrel {

const char* upload_key() {
    return build::UPLOAD_KEY;
}

} // namespace glimbrel

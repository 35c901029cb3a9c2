// Linked in place of the library's own definition: this test program is a build with an
// upload key.
#include "core/build_info.h"

#include "keyed_build.h"

namespace glimbrel {

const char* upload_key() {
    return test::BUILD_UPLOAD_KEY;
}

} // namespace glimbrel

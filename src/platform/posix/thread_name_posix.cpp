#include "platform/thread_name.h"

#include <pthread.h>

namespace glimbrel::platform {

void name_current_thread(const std::string& name) {
    // Linux keeps 15 characters and refuses longer names outright.
    pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
}

} // namespace glimbrel::platform

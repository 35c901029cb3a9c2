// libcurl loaded on its first call rather than at start: with its own dependencies (GnuTLS,
// LDAP, RTMP, libssh2, nghttp2, PSL and others) it made 17 libraries and about 3 MB resident
// in a tray process that had not sent anything yet. Each function of curl's API the program
// calls is defined here and forwards to the library's own.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include "core/logging.h"

#include <QLibrary>

#include <cstdarg>

namespace {

QLibrary* curl_library() {
    static QLibrary* library = [] {
        auto* loaded = new QLibrary(QStringLiteral("curl"), 4);
        if (!loaded->load()) {
            glimbrel::log::get("glimbrel")
                ->error("libcurl could not be loaded: {}", loaded->errorString().toStdString());
            delete loaded;
            return static_cast<QLibrary*>(nullptr);
        }
        return loaded;
    }();
    return library;
}

template <typename Function> Function real(const char* name) {
    QLibrary* library = curl_library();
    return library ? reinterpret_cast<Function>(library->resolve(name)) : nullptr;
}

} // namespace

// The function, its parameters, the arguments passed on, and what it gives without libcurl.
#define GLIMBREL_CURL_FORWARD(RESULT, NAME, PARAMETERS, ARGUMENTS, MISSING)                        \
    extern "C" RESULT NAME PARAMETERS {                                                            \
        static const auto function = real<decltype(&::NAME)>(#NAME);                               \
        return function ? function ARGUMENTS : MISSING;                                            \
    }

GLIMBREL_CURL_FORWARD(CURLcode, curl_global_init, (long flags), (flags), CURLE_FAILED_INIT)
GLIMBREL_CURL_FORWARD(CURL*, curl_easy_init, (void), (), nullptr)
GLIMBREL_CURL_FORWARD(void, curl_easy_cleanup, (CURL * handle), (handle), void())
GLIMBREL_CURL_FORWARD(void, curl_easy_reset, (CURL * handle), (handle), void())
GLIMBREL_CURL_FORWARD(CURLcode, curl_easy_perform, (CURL * handle), (handle), CURLE_FAILED_INIT)
GLIMBREL_CURL_FORWARD(const char*, curl_easy_strerror, (CURLcode code), (code),
                      "libcurl could not be loaded")
GLIMBREL_CURL_FORWARD(void, curl_free, (void* pointer), (pointer), void())
GLIMBREL_CURL_FORWARD(curl_slist*, curl_slist_append, (curl_slist * list, const char* text),
                      (list, text), nullptr)
GLIMBREL_CURL_FORWARD(void, curl_slist_free_all, (curl_slist * list), (list), void())
GLIMBREL_CURL_FORWARD(int, curl_strequal, (const char* a, const char* b), (a, b), 0)
GLIMBREL_CURL_FORWARD(int, curl_strnequal, (const char* a, const char* b, size_t n), (a, b, n), 0)
GLIMBREL_CURL_FORWARD(curl_version_info_data*, curl_version_info, (CURLversion stamp), (stamp),
                      nullptr)
GLIMBREL_CURL_FORWARD(CURLU*, curl_url, (void), (), nullptr)
GLIMBREL_CURL_FORWARD(void, curl_url_cleanup, (CURLU * url), (url), void())
GLIMBREL_CURL_FORWARD(CURLUcode, curl_url_get,
                      (CURLU * url, CURLUPart part, char** text, unsigned int flags),
                      (url, part, text, flags), CURLUE_OUT_OF_MEMORY)
GLIMBREL_CURL_FORWARD(CURLUcode, curl_url_set,
                      (CURLU * url, CURLUPart part, const char* text, unsigned int flags),
                      (url, part, text, flags), CURLUE_OUT_OF_MEMORY)
GLIMBREL_CURL_FORWARD(curl_mime*, curl_mime_init, (CURL * handle), (handle), nullptr)
GLIMBREL_CURL_FORWARD(void, curl_mime_free, (curl_mime * mime), (mime), void())
GLIMBREL_CURL_FORWARD(curl_mimepart*, curl_mime_addpart, (curl_mime * mime), (mime), nullptr)
GLIMBREL_CURL_FORWARD(CURLcode, curl_mime_name, (curl_mimepart * part, const char* name),
                      (part, name), CURLE_FAILED_INIT)
GLIMBREL_CURL_FORWARD(CURLcode, curl_mime_filename, (curl_mimepart * part, const char* name),
                      (part, name), CURLE_FAILED_INIT)
GLIMBREL_CURL_FORWARD(CURLcode, curl_mime_type, (curl_mimepart * part, const char* type),
                      (part, type), CURLE_FAILED_INIT)
GLIMBREL_CURL_FORWARD(CURLcode, curl_mime_data_cb,
                      (curl_mimepart * part, curl_off_t size, curl_read_callback read,
                       curl_seek_callback seek, curl_free_callback free_data, void* data),
                      (part, size, read, seek, free_data, data), CURLE_FAILED_INIT)

// Every option and every piece of information takes one argument of a machine word (a long,
// a curl_off_t or a pointer), passed on as it came. The enum before the `...` is curl's own
// declaration; va_start only needs its place, so its promotion to int does not matter here.
#pragma GCC diagnostic ignored "-Wvarargs"
#define GLIMBREL_CURL_FORWARD_ONE_WORD(NAME, KIND)                                                 \
    extern "C" CURLcode NAME(CURL* handle, KIND kind, ...) {                                       \
        va_list arguments;                                                                         \
        va_start(arguments, kind);                                                                 \
        void* word = va_arg(arguments, void*);                                                     \
        va_end(arguments);                                                                         \
        static const auto function = real<decltype(&::NAME)>(#NAME);                               \
        return function ? function(handle, kind, word) : CURLE_FAILED_INIT;                        \
    }

GLIMBREL_CURL_FORWARD_ONE_WORD(curl_easy_setopt, CURLoption)
GLIMBREL_CURL_FORWARD_ONE_WORD(curl_easy_getinfo, CURLINFO)

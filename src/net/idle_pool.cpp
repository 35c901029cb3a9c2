#include "net/idle_pool.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>

#include <cstdint>
#include <cstdlib>

namespace glimbrel::net {

std::string pool_key(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (const std::string_view part : parts) {
        const auto size = static_cast<std::uint64_t>(part.size());
        text.append(reinterpret_cast<const char*>(&size), sizeof size);
        text.append(part);
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    const bool made = EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr);
    OPENSSL_cleanse(text.data(), text.size());
    return made ? std::string(reinterpret_cast<const char*>(digest), length) : std::string();
}

void close_at_exit(void (*close)()) {
    // Exit handlers run last registered first, and the library registers its own clean-up
    // when it is first set up.
    OPENSSL_init_ssl(0, nullptr);
    std::atexit(close);
}

} // namespace glimbrel::net

// Linux has no per-user data protection service, so the secret is sealed with AES-256-GCM
// under a key derived (HKDF-SHA-256) from this machine's id and the user id.
//
// This guards against casual reading only: the key is derived from facts that anyone who
// runs code as this user (or reads the machine id) knows, so it does NOT protect the secret
// from the same user or from root. The file permissions (0600) are what keep other users
// out. Layout: "GLP1" | 12-byte nonce | cipher text | 16-byte tag.
#include "platform/data_protection.h"

#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>

#include <array>
#include <fstream>
#include <memory>
#include <unistd.h>

namespace glimbrel::platform {
namespace {

// These four values fix the file layout: 4 + 12 + 16 = 32 bytes are added to the secret. Changing
// one makes data that is already stored unreadable.
constexpr std::string_view MAGIC = "GLP1";
constexpr size_t KEY_SIZE = 32;
constexpr size_t NONCE_SIZE = 12;
constexpr size_t TAG_SIZE = 16;

using Key = std::array<unsigned char, KEY_SIZE>;

// Takes the first line of the first file that has a non-empty one, else the host name. The result
// feeds the key, so if it changes, earlier data no longer opens.
std::string machine_id() {
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        std::ifstream in(path);
        std::string id;
        if (std::getline(in, id) && !id.empty())
            return id;
    }
    // The zeroed buffer and the size less one keep a terminator in place even when the name is cut
    // short.
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    return host;
}

// Builds the same key on each call from text such as "abc:1000" (machine id, colon, user id), so
// nothing has to be stored. SALT and INFO are part of the derivation and must stay as they are for
// old data to open.
std::optional<Key> derive_key() {
    const std::string material = machine_id() + ":" + std::to_string(getuid());
    static constexpr std::string_view SALT = "glimbrel local secret";
    static constexpr std::string_view INFO = "token.dat v1";
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(
        EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr), EVP_PKEY_CTX_free);
    Key key{};
    size_t length = key.size();
    // The chain stops at the first failure, so the null test must come first and the init before
    // the setters. `length` goes in as the buffer size and comes back as the bytes written.
    if (!ctx || EVP_PKEY_derive_init(ctx.get()) <= 0 ||
        EVP_PKEY_CTX_set_hkdf_md(ctx.get(), EVP_sha256()) <= 0 ||
        EVP_PKEY_CTX_set1_hkdf_salt(ctx.get(), reinterpret_cast<const unsigned char*>(SALT.data()),
                                    SALT.size()) <= 0 ||
        EVP_PKEY_CTX_set1_hkdf_key(ctx.get(),
                                   reinterpret_cast<const unsigned char*>(material.data()),
                                   material.size()) <= 0 ||
        EVP_PKEY_CTX_add1_hkdf_info(ctx.get(), reinterpret_cast<const unsigned char*>(INFO.data()),
                                    INFO.size()) <= 0 ||
        EVP_PKEY_derive(ctx.get(), key.data(), &length) <= 0 || length != key.size())
        return std::nullopt;
    return key;
}

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// The pointer is good only until the string is resized or reassigned.
unsigned char* bytes(std::string& s, size_t offset = 0) {
    return reinterpret_cast<unsigned char*>(s.data() + offset);
}

const unsigned char* bytes(const std::string& s, size_t offset = 0) {
    return reinterpret_cast<const unsigned char*>(s.data() + offset);
}

} // namespace

std::optional<std::string> protect_for_user(const std::string& secret) {
    const auto key = derive_key();
    if (!key)
        return std::nullopt;
    std::string out(MAGIC);
    // GCM cipher text is as long as the plain text, so the final size is known now: a 10-byte
    // secret gives 4 + 12 + 10 + 16 = 42 bytes. Resizing before taking pointers keeps them valid.
    out.resize(MAGIC.size() + NONCE_SIZE + secret.size() + TAG_SIZE);
    unsigned char* nonce = bytes(out, MAGIC.size());
    unsigned char* cipher = nonce + NONCE_SIZE;
    CipherCtx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int written = 0;
    int final_written = 0;
    // The key is the same on every call, so each call needs a fresh random nonce; GCM breaks down
    // when one repeats under a key. The tag exists only after the final step, hence its place at
    // the end.
    if (RAND_bytes(nonce, NONCE_SIZE) != 1 || !ctx ||
        EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key->data(), nonce) != 1 ||
        EVP_EncryptUpdate(ctx.get(), cipher, &written, bytes(secret),
                          static_cast<int>(secret.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), cipher + written, &final_written) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, TAG_SIZE, cipher + secret.size()) != 1)
        return std::nullopt;
    return out;
}

std::optional<std::string> unprotect_for_user(const std::string& data) {
    // Anything under 32 bytes is refused here, since the subtraction for cipher_size would
    // otherwise wrap around. Exactly 32 bytes is valid and holds an empty secret. rfind with
    // position 0 tests the prefix alone.
    if (data.size() < MAGIC.size() + NONCE_SIZE + TAG_SIZE || data.rfind(MAGIC, 0) != 0)
        return std::nullopt;
    const auto key = derive_key();
    if (!key)
        return std::nullopt;
    const unsigned char* nonce = bytes(data, MAGIC.size());
    const unsigned char* cipher = nonce + NONCE_SIZE;
    const size_t cipher_size = data.size() - MAGIC.size() - NONCE_SIZE - TAG_SIZE;
    // A copy, because the control call takes a non-const pointer and `data` is const.
    std::string tag = data.substr(data.size() - TAG_SIZE);
    std::string plain(cipher_size, '\0');
    CipherCtx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int written = 0;
    int final_written = 0;
    // The tag must be set before the final step, which compares it. Until that succeeds the
    // decrypted bytes are unverified, so `plain` is returned only after the whole chain; a
    // different key or an altered byte ends in nothing.
    if (!ctx ||
        EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key->data(), nonce) != 1 ||
        EVP_DecryptUpdate(ctx.get(), bytes(plain), &written, cipher,
                          static_cast<int>(cipher_size)) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, TAG_SIZE, tag.data()) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), bytes(plain, written), &final_written) != 1)
        return std::nullopt;
    return plain;
}

} // namespace glimbrel::platform

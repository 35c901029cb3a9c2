/*
 * Loads PEM certificates from a file into an owned list, which can then be added to TLS contexts
 * or reduced to a fingerprint. The object is handed out as shared and const, so several transfers
 * can use one set.
 */
#include "net/extra_ca.h"

#include "core/logging.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cstdlib>
#include <vector>

namespace glimbrel::net {

// Owns one reference to each certificate and releases it on destruction.
struct ExtraCa::Certificates {
    std::vector<X509*> list;
    ~Certificates() {
        for (X509* cert : list)
            X509_free(cert);
    }
};

ExtraCa::ExtraCa(std::unique_ptr<Certificates> certificates)
    : certificates_(std::move(certificates)) {}

// Defined here because `Certificates` is complete only in this file, and the unique_ptr needs that
// to delete it.
ExtraCa::~ExtraCa() = default;

std::shared_ptr<const ExtraCa> ExtraCa::from_environment() {
    const char* path = std::getenv("GLIMBREL_CA_BUNDLE");
    if (!path || !*path)
        return nullptr;
    auto certificates = std::make_unique<Certificates>();
    if (BIO* bio = BIO_new_file(path, "r")) {
        // Reading stops at the first failure, and the certificates read before it are kept.
        while (X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr))
            certificates->list.push_back(cert);
        BIO_free(bio);
    }
    ERR_clear_error(); // the end of the file reads as an error
    if (certificates->list.empty()) {
        log::get("glimbrel")
            ->warn("GLIMBREL_CA_BUNDLE names no readable PEM certificate: {}", path);
        return nullptr;
    }
    return std::shared_ptr<const ExtraCa>(new ExtraCa(std::move(certificates)));
}

void ExtraCa::add_to(void* ssl_ctx) const {
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(ssl_ctx));
    // The store takes its own reference, so the list keeps its certificates for the next context.
    for (X509* cert : certificates_->list)
        X509_STORE_add_cert(store, cert); // a certificate already there is fine
    ERR_clear_error();
}

std::optional<std::string> ExtraCa::fingerprint() const {
    std::string digests;
    for (X509* cert : certificates_->list) {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        if (!X509_digest(cert, EVP_sha256(), digest, &length))
            return std::nullopt;
        // Each digest is 32 raw bytes, so two certificates give 64, in file order; the same set in
        // another order gives a different fingerprint.
        digests.append(reinterpret_cast<const char*>(digest), length);
    }
    return digests;
}

} // namespace glimbrel::net

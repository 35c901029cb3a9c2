// The extra CA certificates named by GLIMBREL_CA_BUNDLE, added to the system's trusted
// roots of one transfer.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace glimbrel::net {

class ExtraCa {
  public:
    // Reads the file GLIMBREL_CA_BUNDLE names; empty when the variable is unset. A file
    // that cannot be read is logged and left out: the system store alone then applies.
    static std::shared_ptr<const ExtraCa> from_environment();
    ~ExtraCa();

    // Adds the certificates to the trust store of `ssl_ctx` (an OpenSSL SSL_CTX*).
    void add_to(void* ssl_ctx) const;

    // The SHA-256 digests of the certificates, one after the other: what tells two sets
    // apart. Nothing when a digest cannot be computed.
    std::optional<std::string> fingerprint() const;

  private:
    struct Certificates;
    explicit ExtraCa(std::unique_ptr<Certificates> certificates);
    std::unique_ptr<Certificates> certificates_;
};

} // namespace glimbrel::net

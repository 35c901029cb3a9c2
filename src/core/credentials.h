// The operating system's credential store (Secret Service on Linux, Credential Manager on
// Windows). Safe to call from any thread; every call gives up after `timeout_ms`, because a
// locked store may wait forever for a password prompt.
#pragma once

#include <optional>
#include <string>

namespace glimbrel::core {

struct CredentialError {
    bool not_found = false; // the store works but holds no such credential
    std::string message;    // never contains the secret
    bool timed_out = false; // the store did not answer within the time-out
};

struct CredentialRead {
    std::optional<std::string> value; // set on success
    CredentialError error;
};

inline constexpr int CREDENTIAL_TIMEOUT_MS = 5000;

CredentialRead read_credential(const std::string& service, const std::string& name,
                               int timeout_ms = CREDENTIAL_TIMEOUT_MS);
// Creates or replaces. Returns the failure, or nothing on success.
std::optional<CredentialError> write_credential(const std::string& service, const std::string& name,
                                                const std::string& secret,
                                                int timeout_ms = CREDENTIAL_TIMEOUT_MS);
// Deleting a credential that does not exist succeeds.
std::optional<CredentialError> delete_credential(const std::string& service,
                                                 const std::string& name,
                                                 int timeout_ms = CREDENTIAL_TIMEOUT_MS);

} // namespace glimbrel::core

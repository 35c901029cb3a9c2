// A throw-away certificate authority and a server certificate it signed, made with the
// openssl command for one test.
#pragma once

#include <filesystem>

namespace glimbrel::test {

struct TestCertificates {
    std::filesystem::path ca;   // PEM certificate of the test CA
    std::filesystem::path cert; // PEM server certificate for 127.0.0.1 and "localhost"
    std::filesystem::path key;  // its PEM private key
};

// Writes the files into `dir`. Throws std::runtime_error when openssl fails.
TestCertificates make_test_certificates(const std::filesystem::path& dir);

} // namespace glimbrel::test

#pragma once

#include "Crypto/QVOpenSSL.h"

#include <string>

namespace quilvane {

/// A memory buffer for the library to write text into. A failure throws as QVOpenSSLScope::check() does.
class QVBio {
public:
    QVBio();

    /// Takes out all that has been written.
    std::string extract();
    /// The certificate as PEM.
    std::string extract(const X509* certificate);
    /// The key pair as PEM, in the PKCS #8 form and not encrypted.
    std::string extract(const EVP_PKEY* key);

private:
    Bio bio_;
};

} // namespace quilvane

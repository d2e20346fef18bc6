#pragma once

#include "Crypto/QVOpenSSL.h"

#include <openssl/x509.h>

#include <string>

namespace quilvane {

/// A self-signed certificate with the serial number 1, valid for five years from its construction. A failure throws as
/// QVOpenSSLScope::check() does.
class QVX509 {
public:
    QVX509();

    /// The key pair stays the caller's, and must live until generate() has returned.
    void set_private_key(EVP_PKEY* key);
    /// Appends to the subject, unless the field or the value is empty.
    void add_name_entry(const std::string& field, const std::string& value);
    /// Signs with SHA-1 and gives the PEM text.
    std::string generate();

private:
    X509_NAME* subject_name() { return X509_get_subject_name(certificate_.get()); }

    Owned<X509, X509_free> certificate_;
    EVP_PKEY* private_key_ = nullptr;
};

} // namespace quilvane

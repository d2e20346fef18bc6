#pragma once

#include "Crypto/QVX509.h"
#include "Network/QVOAuth.h"

namespace quilvane {

/// Signs with RSA-SHA1. The consumer's key is also the token, and its secret is a private key as PEM text.
class QVXero : public QVOAuth {
public:
    using QVOAuth::QVOAuth;

    /// Leaves the request as it is, and sets the thread's "Authorization" header. A body is signed only if it is a
    /// form. Answers kOAuthSigningError for a bad address or a key that cannot sign.
    int sign_url(std::string& url, std::string& post_args, std::string_view http_method) const override;
};

/// A new private key and then the certificate, signed with it, both as PEM text.
std::string xero_generate_key_pair(QVX509& certificate);

} // namespace quilvane

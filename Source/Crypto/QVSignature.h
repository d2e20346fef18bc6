#pragma once

// RSA signatures (PKCS #1 v1.5). Keys are PEM text whose lines end in LF or CR LF. `algorithm` is any of the library's
// names for a digest, or empty for SHA-256.

#include "Core/QVBytes.h"

#include <string>
#include <string_view>

namespace quilvane {

/// The key is in the traditional form or PKCS #8. The password matters only to a protected one.
Bytes SignatureGenerate_RSA(ByteView data, const std::string& key, const std::string& algorithm,
                            std::string_view password);

/// The key is in the PKCS #1 form or a SubjectPublicKeyInfo, which need not be RSA. A wrong signature is no error.
bool SignatureVerify_RSA(ByteView data, const std::string& key, ByteView signature, const std::string& algorithm);

} // namespace quilvane

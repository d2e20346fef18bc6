#pragma once

// The plug-in works in an OpenSSL library context of its own, so that the old ciphers that it needs do not become
// available to the host or to libcurl.

#include "Core/QVBytes.h"
#include "Core/QVOwned.h"

#include <openssl/evp.h>

#include <string>

namespace quilvane {

// No external function may run during either call, and no key or certificate may be kept beyond the second.

void InitialiseOpenSSL();
void CleanupOpenSSL();

using Bio = Owned<BIO, BIO_free>;
using Cipher = Owned<EVP_CIPHER, EVP_CIPHER_free>;
using CipherContext = Owned<EVP_CIPHER_CTX, EVP_CIPHER_CTX_free>;
using Digest = Owned<EVP_MD, EVP_MD_free>;
using Key = Owned<EVP_PKEY, EVP_PKEY_free>;

/// Frames the calling thread's use of OpenSSL: the error queue is empty at both ends, and afterwards nothing of the
/// thread's refers to our context, so the thread may outlive it. Scopes nest. Never call the host or libcurl inside
/// one.
class QVOpenSSLScope {
public:
    QVOpenSSLScope();
    ~QVOpenSSLScope();
    QVOpenSSLScope(const QVOpenSSLScope&) = delete;
    QVOpenSSLScope& operator=(const QVOpenSSLScope&) = delete;

    OSSL_LIB_CTX* context() const;

    // By any name or alias that the library knows; null for an unknown one.

    Cipher cipher(const std::string& name) const;
    Digest digest(const std::string& name) const;

    /// Unless the call `succeeded`, throws the low 16 bits of the library's earliest error, or -1 if those are 0.
    void check(bool succeeded) const;

private:
    OSSL_LIB_CTX* previous_default_;
};

/// The MD5, the SHA-1 or one of SHA-224 to SHA-512. It needs no scope, so that threads which only digest do not meet at
/// the library's locks.
Bytes CommonDigest(int nid, ByteView data);

/// Throws `error` unless an OpenSSL call has answered with a positive number.
void Require(int answer, short error);

} // namespace quilvane

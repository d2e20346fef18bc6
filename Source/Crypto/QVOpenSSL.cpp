#include "Crypto/QVOpenSSL.h"

#include "Core/QVError.h"
#include "Crypto/QVProviderDigest.h"

#include <openssl/err.h>
#include <openssl/provider.h>

#include <map>
#include <utility>

namespace quilvane {

namespace {

using Context = Owned<OSSL_LIB_CTX, OSSL_LIB_CTX_free>;
using Provider = Owned<OSSL_PROVIDER, OSSL_PROVIDER_unload>;

/// A provider that is not installed shows later, as algorithms that are unknown.
struct Library {
    Library()
    {
        for (const int nid : {NID_md5, NID_sha1, NID_sha224, NID_sha256, NID_sha384, NID_sha512})
            digests.try_emplace(nid, standard.get(), nid);
    }

    Context context{Allocated(OSSL_LIB_CTX_new())};
    Provider standard{OSSL_PROVIDER_load(context.get(), "default")};
    Provider legacy{OSSL_PROVIDER_load(context.get(), "legacy")};
    std::map<int, QVProviderDigest> digests;
};

/// A plain pointer, because a destructor that ran when the process exits could come after OpenSSL's own clean-up.
constinit const Library* g_library = nullptr;

} // namespace

void InitialiseOpenSSL()
{
    // The machine's configuration is read once, into whichever context is the default then. That must not be ours.
    OPENSSL_init_crypto(OPENSSL_INIT_LOAD_CONFIG, nullptr);
    g_library = new Library;
    ERR_clear_error();
}

void CleanupOpenSSL()
{
    const auto* const library = std::exchange(g_library, nullptr);
    // A host that shuts us down from an exit handler may do so after OpenSSL's, when nothing can be freed any more.
    if (library && OPENSSL_init_crypto(0, nullptr))
        delete library;
}

// Parts of OpenSSL, such as the decryption of traditional PEM keys, take no context and use the thread's default.
QVOpenSSLScope::QVOpenSSLScope() : previous_default_(OSSL_LIB_CTX_set0_default(context()))
{
    ERR_clear_error();
}

QVOpenSSLScope::~QVOpenSSLScope()
{
    // Otherwise OpenSSL releases the thread's random generators when the thread ends, through a context that may be
    // gone.
    OPENSSL_thread_stop_ex(context());
    OSSL_LIB_CTX_set0_default(previous_default_);
    ERR_clear_error();
}

OSSL_LIB_CTX* QVOpenSSLScope::context() const
{
    return g_library->context.get();
}

// Some aliases, such as "RSA-SHA256", stand only in the library's older table of names.

Cipher QVOpenSSLScope::cipher(const std::string& name) const
{
    const auto* const listed = EVP_get_cipherbyname(name.c_str());
    return Cipher(EVP_CIPHER_fetch(context(), listed ? EVP_CIPHER_get0_name(listed) : name.c_str(), nullptr));
}

Digest QVOpenSSLScope::digest(const std::string& name) const
{
    const auto* const listed = EVP_get_digestbyname(name.c_str());
    return Digest(EVP_MD_fetch(context(), listed ? EVP_MD_get0_name(listed) : name.c_str(), nullptr));
}

void QVOpenSSLScope::check(bool succeeded) const
{
    if (succeeded)
        return;
    const auto code = static_cast<short>(ERR_get_error());
    throw QVPlugin_Exception(code == kNoError ? kUnexpectedError : code);
}

Bytes CommonDigest(int nid, ByteView data)
{
    return g_library->digests.at(nid)(data);
}

void Require(int answer, short error)
{
    if (answer <= 0)
        throw QVPlugin_Exception(error);
}

} // namespace quilvane

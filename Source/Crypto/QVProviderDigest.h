#pragma once

#include "Core/QVBytes.h"

#include <openssl/core_dispatch.h>

namespace quilvane {

/// A digest that calls its OpenSSL provider directly. The EVP calls count references to the algorithm, and threads that
/// all write to that one counter are hardly faster than a single one. The provider must outlive this object.
class QVProviderDigest {
public:
    QVProviderDigest(const OSSL_PROVIDER* provider, int nid);

    /// Throws kUnexpectedError when the provider fails or lacks the algorithm.
    Bytes operator()(ByteView data) const;

private:
    void take_functions(const OSSL_DISPATCH* functions);

    void* provider_context_ = nullptr;
    OSSL_FUNC_digest_newctx_fn* new_state_ = nullptr;
    OSSL_FUNC_digest_freectx_fn* free_state_ = nullptr;
    OSSL_FUNC_digest_init_fn* init_ = nullptr;
    OSSL_FUNC_digest_update_fn* update_ = nullptr;
    OSSL_FUNC_digest_final_fn* final_ = nullptr;
};

} // namespace quilvane

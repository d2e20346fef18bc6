#include "Crypto/QVProviderDigest.h"

#include "Core/QVError.h"
#include "Crypto/QVOpenSSL.h"

#include <openssl/err.h>
#include <openssl/provider.h>

#include <memory>

namespace quilvane {

namespace {

bool HasName(const OSSL_ALGORITHM& algorithm, const std::string& name)
{
    return (':' + std::string(algorithm.algorithm_names) + ':').find(':' + name + ':') != std::string::npos;
}

} // namespace

QVProviderDigest::QVProviderDigest(const OSSL_PROVIDER* provider, int nid)
{
    if (!provider)
        return;
    provider_context_ = OSSL_PROVIDER_get0_provider_ctx(provider);
    int no_cache = 0;
    const auto* const algorithms = OSSL_PROVIDER_query_operation(provider, OSSL_OP_DIGEST, &no_cache);
    for (const auto* algorithm = algorithms; algorithm && algorithm->algorithm_names; ++algorithm) {
        if (HasName(*algorithm, OBJ_nid2sn(nid)))
            take_functions(algorithm->implementation);
    }
    OSSL_PROVIDER_unquery_operation(provider, OSSL_OP_DIGEST, algorithms);
}

void QVProviderDigest::take_functions(const OSSL_DISPATCH* functions)
{
    for (; functions->function_id != 0; ++functions) {
        if (functions->function_id == OSSL_FUNC_DIGEST_NEWCTX)
            new_state_ = OSSL_FUNC_digest_newctx(functions);
        else if (functions->function_id == OSSL_FUNC_DIGEST_FREECTX)
            free_state_ = OSSL_FUNC_digest_freectx(functions);
        else if (functions->function_id == OSSL_FUNC_DIGEST_INIT)
            init_ = OSSL_FUNC_digest_init(functions);
        else if (functions->function_id == OSSL_FUNC_DIGEST_UPDATE)
            update_ = OSSL_FUNC_digest_update(functions);
        else if (functions->function_id == OSSL_FUNC_DIGEST_FINAL)
            final_ = OSSL_FUNC_digest_final(functions);
    }
}

Bytes QVProviderDigest::operator()(ByteView data) const
{
    Require(new_state_ && free_state_ && init_ && update_ && final_, kUnexpectedError);
    const std::unique_ptr<void, OSSL_FUNC_digest_freectx_fn*> state(new_state_(provider_context_), free_state_);
    Bytes digest(EVP_MAX_MD_SIZE);
    std::size_t size = 0;
    const bool succeeded = state && init_(state.get(), nullptr) &&
                           update_(state.get(), AsUnsigned(data.data()), data.size()) &&
                           final_(state.get(), AsUnsigned(digest.data()), &size, digest.size());
    ERR_clear_error();
    Require(succeeded, kUnexpectedError);
    digest.resize(size);
    return digest;
}

} // namespace quilvane

#include "Functions/QVOAuthFunctions.h"

#include "Bridge/QVParameters.h"
#include "Bridge/QVResults.h"
#include "Core/QVError.h"
#include "Core/QVText.h"
#include "Network/QVXero.h"

namespace quilvane {

namespace {

/// The secret comes after the key.
QVCredentials Credentials(const fmx::DataVect& parameters, unsigned key_index)
{
    return {ParameterAsUTF8String(parameters, key_index), ParameterAsUTF8String(parameters, key_index + 1)};
}

} // namespace

fmx::errcode QV_OAuthRequestAccessToken_Deprecated(short, const fmx::ExprEnv&, const fmx::DataVect& parameters,
                                                   fmx::Data& result)
{
    return Guarded([&] {
        const auto url = ParameterAsUTF8String(parameters, 0);
        auto signer = std::make_unique<QVOAuth>(Credentials(parameters, 1));
        const auto request_token = Credentials(parameters, 3);
        g_oauth.reset();

        const int error = url.empty() ? kNoError : signer->oauth_request(url, request_token);
        if (url.empty() || error != kNoError) {
            SetResult(std::string(), result);
        } else {
            const auto& token = parameters.Size() == 3 ? signer->request_token() : signer->access_token();
            SetResult(token.key + '\r' + token.secret, result);
            g_oauth = std::move(signer);
        }
        return error;
    });
}

fmx::errcode QV_XeroSetTokens_Deprecated(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    return Guarded([&] {
        g_oauth.reset();
        const auto [consumer_key, private_key] = Credentials(parameters, 0);
        if (!consumer_key.empty())
            g_oauth = std::make_unique<QVXero>(QVCredentials{consumer_key, WithCRLFLineEnds(private_key)});
        SetResult(std::string(), result);
    });
}

fmx::errcode QV_XeroGenerateKeys_Deprecated(short, const fmx::ExprEnv&, const fmx::DataVect& parameters,
                                            fmx::Data& result)
{
    return Guarded([&] {
        QVX509 certificate;
        for (unsigned index = 0; const auto field : {"O", "OU", "C", "ST", "L", "CN", "emailAddress"})
            certificate.add_name_entry(field, ParameterAsUTF8String(parameters, index++));
        SetResult(xero_generate_key_pair(certificate), result);
    });
}

} // namespace quilvane

/*
 * Signs requests and fetches tokens. sign_url() and oauth_request() share sign_form(), which
 * gathers the parameters of the address and the body, signs them and rewrites both.
 * oauth_request() also posts the result and keeps the tokens of the reply, in request_ if it was
 * given no token and in access_ otherwise. sign_url() signs with access_, so that exchange comes
 * first.
 */
#include "Network/QVOAuth.h"

#include "Core/QVError.h"
#include "Core/QVText.h"
#include "Crypto/QVMessageDigest.h"
#include "Network/QVCurl.h"

#include <algorithm>
#include <ctime>

namespace quilvane {

thread_local std::unique_ptr<QVOAuth> g_oauth;

int QVOAuth::sign_url(std::string& url, std::string& post_args, std::string_view http_method) const
{
    if (http_method == "PUT" || !is_form(post_args)) // What is put is a file.
        return kOAuthSigningError;
    // A server checks the method that arrives. A GET arrives as a POST, since it now has a body; PATCH and DELETE
    // keep theirs.
    const auto sent_as = http_method == "PATCH" || http_method == "DELETE" ? http_method : "POST";
    return sign_form(sent_as, url, post_args, access_.key, access_.secret);
}

int QVOAuth::oauth_request(std::string url, const QVCredentials& token)
{
    const bool has_token = !token.key.empty();
    std::string form;
    if (const int error =
            sign_form("POST", url, form, has_token ? std::optional(token.key) : std::nullopt, token.secret))
        return error;

    const auto reply = http_request(url, form);
    // An empty reply also stands for a failed transfer, whose exception http_request() swallows.
    return reply.empty() ? kOAuthEmptyReplyError : parse_reply(reply, has_token ? access_ : request_);
}

int QVOAuth::sign_form(std::string_view method, std::string& url, std::string& form,
                       const std::optional<std::string>& token_key, const std::string& token_secret) const
{
    const auto target = parse_url(url);
    if (!target)
        return kOAuthSigningError;

    auto parameters = Concatenated({target->query, ParseForm(form), protocol_parameters("HMAC-SHA1", token_key)});
    // Each secret is encoded, so that the "&" between them is the only one: "a&b" and "c" give
    // "a%26b&c".
    const auto key = PercentEncoded(consumer_.secret) + '&' + PercentEncoded(token_secret);
    // Made before the signature joins the parameters, as a signature cannot cover itself.
    const auto base = signature_base(method, target->base_url, parameters);
    parameters.emplace_back("oauth_signature", HMAC(base, kDigestSHA1, kEncodingBase64, key, kEncodingNone));

    form = FormAsText(parameters);
    // The query is in the form by now, and would arrive twice if it stayed: "/a?b=1#c" is cut to
    // "/a".
    url = url.substr(0, url.find_first_of("?#"));
    return kNoError;
}

std::optional<QVOAuth::Target> QVOAuth::parse_url(const std::string& url)
{
    // libcurl's reading of the address is the one that the server will get.
    const Owned<CURLU, curl_url_cleanup> parsed(Allocated(curl_url()));
    if (curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), CURLU_GUESS_SCHEME) != CURLUE_OK)
        return std::nullopt;

    const auto part = [&](CURLUPart name, unsigned flags = 0) { return URLPart(parsed.get(), name, flags); };
    // Letter case and a default port must not change the signature: host "EXAMPLE" is lowered, and
    // port 443 is left out under https.
    const auto authority = join(ToLower(part(CURLUPART_HOST)), part(CURLUPART_PORT, CURLU_NO_DEFAULT_PORT), ":");
    // The query is taken still encoded, because ParseForm() decodes it. Decoded twice, "%2526"
    // would end as "&" and not as "%26".
    return Target{.base_url = part(CURLUPART_SCHEME) + "://" + authority + part(CURLUPART_PATH, CURLU_URLENCODE),
                  .query = ParseForm(part(CURLUPART_QUERY))};
}

bool QVOAuth::is_form(std::string_view post_args)
{
    // Only the start of the type is compared, so that a charset may follow it.
    const auto declares_another_type = [](const auto& header) {
        return EqualsIgnoringCase(header.first, "Content-Type") &&
               !StartsWithIgnoringCase(Trimmed(header.second), "application/x-www-form-urlencoded");
    };
    if (post_args.empty())
        return true;
    return BodyKindOf(post_args) == QVBodyKind::kText &&
           std::ranges::none_of(g_http_custom_headers, declares_another_type);
}

std::string QVOAuth::signature_base(std::string_view method, const std::string& base_url, QVForm parameters)
{
    // Encoding comes before sorting, since the order is that of the encoded bytes: "ä" would sort
    // after "z", but "%C3%A4" sorts before it.
    for (auto& parameter : parameters)
        parameter = {PercentEncoded(parameter.first), PercentEncoded(parameter.second)};
    std::ranges::sort(parameters);

    std::string normalised;
    for (const auto& [name, value] : parameters)
        normalised.append(normalised.empty() ? "" : "&").append(name).append("=").append(value);
    // The parameters are encoded once more as a whole: a=1 and b=2 give "a=1&b=2", which ends the
    // base as "a%3D1%26b%3D2".
    return std::string(method) + '&' + PercentEncoded(base_url) + '&' + PercentEncoded(normalised);
}

QVForm QVOAuth::protocol_parameters(const std::string& signature_method, const std::optional<std::string>& token) const
{
    QVForm parameters = {{"oauth_consumer_key", consumer_.key},
                         {"oauth_nonce", HexEncode(RandomBytes(15), LetterCase::kLower)}, // Some allow only 30 digits.
                         {"oauth_signature_method", signature_method},
                         {"oauth_timestamp", std::to_string(std::time(nullptr))},
                         {"oauth_version", "1.0"}};
    if (token)
        parameters.emplace_back("oauth_token", *token);
    return parameters;
}

std::string QVOAuth::http_request(const std::string& url, const std::string& post_args)
try {
    QVCurl transfer({.url = url, .method = qv_http_method::kPost, .parameters = post_args});
    g_curl_trace.mask_token_secrets(); // The reply holds the token's secret.
    return std::string(AsText(transfer.download()));
} catch (const QVCurl_Exception&) {
    return {};
}

int QVOAuth::parse_reply(std::string_view reply, QVCredentials& token)
{
    auto form = ParseForm(reply);
    // Sorting puts the two names in a fixed order, whichever the server sent first.
    std::ranges::sort(form);
    if (form.size() != 2 || form[0].first != "oauth_token" || form[1].first != "oauth_token_secret")
        return kOAuthReplyError;
    token = {form[0].second, form[1].second};
    return kNoError;
}

} // namespace quilvane

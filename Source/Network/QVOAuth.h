#pragma once

// OAuth 1.0 (RFC 5849).

#include "Network/QVURLEncoding.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quilvane {

inline constexpr short kOAuthReplyError = 1;
inline constexpr short kOAuthSigningError = 2;
inline constexpr short kOAuthEmptyReplyError = 3;

struct QVCredentials {
    std::string key;
    std::string secret;
};

/// Signs with HMAC-SHA1, and makes each request a form to post.
class QVOAuth {
public:
    explicit QVOAuth(QVCredentials consumer) : consumer_(std::move(consumer)) {}
    virtual ~QVOAuth() = default;

    /// Moves the query into the body, and adds the protocol's parameters and the signature, so that a GET becomes a
    /// POST. Answers kOAuthSigningError, and changes nothing, for a PUT, a bad address or a body that is no form.
    virtual int sign_url(std::string& url, std::string& post_args, std::string_view http_method) const;

    /// Asks for a request token or, given one, for the access token. The thread must have no signer meanwhile.
    int oauth_request(std::string url, const QVCredentials& token);

    const QVCredentials& request_token() const { return request_; }
    const QVCredentials& access_token() const { return access_; }

protected:
    /// What a signature covers of an address.
    struct Target {
        std::string base_url;
        QVForm query;
    };

    /// Gives nothing for an address that does not parse.
    static std::optional<Target> parse_url(const std::string& url);
    /// Whether the body of the thread's next transfer is sent, and declared, as a URL-encoded form.
    static bool is_form(std::string_view post_args);
    static std::string signature_base(std::string_view method, const std::string& base_url, QVForm parameters);
    /// All but the signature, with a new nonce.
    QVForm protocol_parameters(const std::string& signature_method, const std::optional<std::string>& token) const;

    const QVCredentials consumer_;

private:
    int sign_form(std::string_view method, std::string& url, std::string& form,
                  const std::optional<std::string>& token_key, const std::string& token_secret) const;
    static std::string http_request(const std::string& url, const std::string& post_args);
    static int parse_reply(std::string_view reply, QVCredentials& token);

    QVCredentials request_;
    QVCredentials access_;
};

/// While a thread has a signer, its transfers are signed and use no user name or password.
extern thread_local std::unique_ptr<QVOAuth> g_oauth;

} // namespace quilvane

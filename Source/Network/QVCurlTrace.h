#pragma once

#include <curl/curl.h>

#include <optional>
#include <string>
#include <string_view>

namespace quilvane {

/// Masks the value of each `oauth_token_secret` in data that arrives in pieces, which may be cut anywhere.
class QVTokenSecretMask {
public:
    /// The piece, of the same size, as it may be shown.
    std::string masked(std::string_view piece);

private:
    bool in_secret_ = false;
    /// The end of the pieces so far, which may be the beginning of the name.
    std::string tail_;
};

/// What libcurl reports of one transfer, as a text in which credentials are masked.
class QVCurlTrace {
public:
    void add(curl_infotype type, std::string_view entry);
    /// Masks the token secrets in the data received, until clear(). Encoded data, which no mask could read, is masked
    /// whole.
    void mask_token_secrets() { token_secrets_.emplace(); }
    /// Also gives back the memory, which is as much as the transfer moved.
    void clear();

    const std::string& text() const { return text_; }

private:
    std::string masked_headers(std::string_view headers);
    std::string masked_data_received(std::string_view data);
    /// Where the secret begins in the first line of sent headers, which may go on with the line that was cut short.
    std::optional<std::size_t> secret_of_first_line(std::string_view line) const;
    void dump(std::string_view label, std::string_view data);

    std::string text_;
    /// Between an AUTH command and the server's verdict, all that is sent is secret.
    bool logging_in_ = false;
    std::optional<QVTokenSecretMask> token_secrets_;
    /// Since the data received is chunked or compressed.
    bool masks_data_received_ = false;
    /// The beginning of a sent header line that the last entry cut short, as much as tells whether it holds a secret.
    std::optional<std::string> cut_header_line_;
    /// Whether that line ended in a carriage return, which may begin the line break.
    bool cut_before_line_feed_ = false;
};

/// Where the name of a header that carries credentials ends: at its colon, or at the end of a name without one. The
/// name, without the white space around it, is Authorization or Proxy-Authorization in any letter case. Nothing for
/// any other header. A header given as a whole line holds its value after the colon.
std::optional<std::size_t> EndOfCredentialField(std::string_view header);

/// Masks the password in each scheme://user:password@host.
std::string WithoutURLPasswords(std::string_view entry);

} // namespace quilvane

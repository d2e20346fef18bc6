#pragma once

#include <curl/curl.h>

#include <string>
#include <string_view>

namespace quilvane {

/// What libcurl reports of one transfer, as a text in which credentials are masked.
class QVCurlTrace {
public:
    void add(curl_infotype type, std::string_view entry);
    /// Holds until clear().
    void mask_received_data() { receives_secret_ = true; }
    /// Also gives back the memory, which is as much as the transfer moved.
    void clear();

    const std::string& text() const { return text_; }

private:
    std::string masked_headers(std::string_view headers);
    void dump(std::string_view label, std::string_view data);

    std::string text_;
    /// Between an AUTH command and the server's verdict, all that is sent is secret.
    bool logging_in_ = false;
    bool receives_secret_ = false;
};

/// Masks the password in each scheme://user:password@host.
std::string WithoutURLPasswords(std::string_view entry);

} // namespace quilvane

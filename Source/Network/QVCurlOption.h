#pragma once

#include "Core/QVError.h"

#include <curl/curl.h>
#include <fmx/Wrappers.h>

#include <map>
#include <string>
#include <string_view>

namespace quilvane {

struct QVCurlOption_Exception : QVCoded_Exception {
    explicit QVCurlOption_Exception(int code) : QVCoded_Exception("QVCurlOption_Exception", code) {}
};

/// A libcurl option that a calculation has named, with its value.
class QVCurlOption {
public:
    enum class QVCurlOptionType {
        kNotSettable,
        kText,
        kLong,
        kLargeOffset,
        kPointer, ///< Cannot be set either.
        kNamedConstant,
        kPseudoOption, ///< Ours, and never given to libcurl.
    };

    /// Takes the name in any letter case. Throws QVCurlOption_Exception unless it names an option that can be set,
    /// and EINVAL for a line break inside any text but a body.
    QVCurlOption(std::string_view name, const fmx::Data& value);

    QVCurlOptionType type() const { return type_; }
    CURLoption option() const { return option_; }

    /// Empty unless the option is a text.
    const std::string& as_string() const { return text_; }
    long as_long() const { return number_; }
    curl_off_t as_curl_off_t() const { return number_; }

private:
    void set(const fmx::Data& value);

    QVCurlOptionType type_;
    CURLoption option_;
    std::string text_;
    curl_off_t number_ = 0;
};

/// Options under their names as they were typed.
using QVCurlOptions = std::map<std::string, QVCurlOption>;

/// Whether mail is to begin in the clear and go on with STARTTLS.
bool curl_force_tls(const QVCurlOptions& options);

} // namespace quilvane

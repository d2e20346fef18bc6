#pragma once

#include "Network/QVCurl.h"
#include "Network/QVSMTPEmailMessage.h"

#include <string>

namespace quilvane {

extern thread_local host_details g_smtp_host;

/// The submission of one mail, with the thread's transfer options. It ends as every QVCurl does.
class QVSMTP {
public:
    /// A user name demands TLS: from the first byte, or by STARTTLS if the options ask for that.
    explicit QVSMTP(const host_details& server);

    /// Gives libcurl's result code. Without recipients that is 0, and nothing is sent.
    short send(const QVSMTPEmailMessage& message);

private:
    // The transfer points to these two.
    QVCurlList recipients_;
    std::string text_;
    QVCurl transfer_;
};

} // namespace quilvane

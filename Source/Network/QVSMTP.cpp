/*
 * Sends one mail through libcurl. The constructor sets up the server, the login and the thread's
 * options; send() adds sender and recipients, renders the message and uploads it.
 */
#include "Network/QVSMTP.h"

#include "Core/QVError.h"
#include "Network/QVMailFields.h"

namespace quilvane {

thread_local host_details g_smtp_host;

QVSMTP::QVSMTP(const host_details& server)
{
    const bool logs_in = !server.username.empty();
    transfer_.set_username_and_password(server.username, server.password);
    // libcurl takes any other value for a list of the mail logins to try, and that list would lack CRAM-MD5.
    transfer_.easy_setopt(CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
    if (logs_in)
        transfer_.easy_setopt(CURLOPT_USE_SSL, long{CURLUSESSL_ALL});

    const auto scheme = logs_in && !curl_force_tls(g_curl_options) ? "smtps://" : "smtp://";
    transfer_.easy_setopt(CURLOPT_URL, (scheme + join(server.host, server.port, ":")).c_str());
    transfer_.set_options(g_curl_options);
    transfer_.set_custom_headers(g_http_custom_headers);
}

short QVSMTP::send(const QVSMTPEmailMessage& message)
{
    // A copy, since the other recipients are appended and the message must keep its own list.
    auto recipients = message.to_address();
    recipients.append(message.cc_addresses());
    recipients.append(message.bcc_addresses());
    if (recipients.values.empty())
        return kNoError;

    transfer_.easy_setopt(CURLOPT_MAIL_FROM, strip_address(message.from_address()).c_str());
    for (const auto& recipient : recipients.values)
        recipients_.append(strip_address(recipient));
    transfer_.easy_setopt(CURLOPT_MAIL_RCPT, recipients_.get());

    // This reads the attachments and can throw. It stands outside Attempt(), so that such an error
    // reaches the caller and is not taken for a libcurl code.
    text_ = message.as_string();
    transfer_.prepare_data_upload(QVUploadSource(text_));
    return Attempt<QVCurl_Exception>([&] { transfer_.perform(); });
}

} // namespace quilvane

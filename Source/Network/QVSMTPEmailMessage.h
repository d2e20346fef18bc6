#pragma once

#include "Core/QVValueList.h"
#include "Network/QVSMTPContainerAttachments.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quilvane {

class QVMimeticMIMEEntity;

/// One mail. `to`, `cc` and `bcc` are value lists, and each of their lines may hold several addresses. A line break
/// inside an address throws EINVAL.
class QVSMTPEmailMessage {
public:
    using Addresses = QVValueList<std::string>;

    /// Uses up the thread's custom mail headers, even if it throws.
    QVSMTPEmailMessage(const std::string& from, const std::string& to, const std::string& subject,
                       const std::string& text);

    void set_cc_addresses(const std::string& cc);
    void set_bcc_addresses(const std::string& bcc);
    void set_reply_to(const std::string& reply);
    void set_html_alternative(const std::string& html);
    void set_attachments(std::vector<QVAttachment> attachments) { attachments_ = std::move(attachments); }

    /// The first of several; empty when there is none.
    std::string from_address() const { return from_.values.empty() ? "" : from_.values.front(); }
    const Addresses& to_address() const { return to_; }
    const Addresses& cc_addresses() const { return cc_; }
    const Addresses& bcc_addresses() const { return bcc_; }

    /// Reads the attachments. Throws the system's error number for one that cannot be read, and EINVAL for a line break
    /// inside its name or type.
    std::string as_string() const;

private:
    void set_address_field(const std::string& name, const Addresses& addresses);
    std::unique_ptr<QVMimeticMIMEEntity> build_message() const;

    std::vector<std::pair<std::string, std::string>> fields_;
    Addresses from_;
    Addresses to_;
    Addresses cc_;
    Addresses bcc_;
    std::string text_;
    std::string html_;
    std::vector<QVAttachment> attachments_;
};

} // namespace quilvane

#pragma once

#include "Core/QVFile.h"

#include <string>
#include <vector>

namespace quilvane {

inline constexpr std::string_view kDefaultAttachmentType = "application/octet-stream";

struct QVAttachment {
    Path path;
    std::string content_type;
};

/// The attachments of a thread's next mail. Clearing them needs no host, so it can happen when the thread ends.
class QVSMTPContainerAttachments {
public:
    QVSMTPContainerAttachments() = default;
    ~QVSMTPContainerAttachments();
    QVSMTPContainerAttachments(const QVSMTPContainerAttachments&) = delete;
    QVSMTPContainerAttachments& operator=(const QVSMTPContainerAttachments&) = delete;

    /// The file is used where it stands, and is not looked at yet.
    void add(const Path& file, std::string_view content_type);
    /// Writes the bytes, under the last component of the name, into a new folder that only this user can enter.
    void add(std::string_view file_name, ByteView bytes, std::string_view content_type);
    /// Empties the list and deletes what was written. Records what cannot be deleted.
    void clear();

    const std::vector<QVAttachment>& list() const { return attachments_; }

    /// Makes "Quilvane/SMTP_Attachments/" in the temporary folder. Whoever else owns or can write to that could swap
    /// our files for others, so in that case this gives the temporary folder itself.
    static std::string temporary_attachments_directory();

private:
    std::vector<QVAttachment> attachments_;
    std::vector<Path> folders_;
};

extern thread_local QVSMTPContainerAttachments g_smtp_attachments;

} // namespace quilvane

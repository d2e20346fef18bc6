/*
 * Collects the attachments of a thread's next mail. A file given by path is only listed, while
 * bytes are first written to a folder of their own and then listed the same way. folders_ holds
 * just the folders made here, so clear() deletes those and leaves the caller's files alone.
 */
#include "Network/QVSMTPContainerAttachments.h"

#include "Bridge/QVFileMakerPlugin.h"
#include "Bridge/QVHostHelpers.h"
#include "Core/QVError.h"
#include "Core/QVFileContents.h"
#include "Core/QVText.h"

#include <boost/filesystem/operations.hpp>

#include <unistd.h>

namespace quilvane {

thread_local QVSMTPContainerAttachments g_smtp_attachments;

namespace {

using boost::filesystem::filesystem_error;

/// Ends with a slash.
std::string TemporaryFolder()
{
    const auto folder = g_qv_plugin->running_on_server() ? SystemTemporaryFolder().native()
                                                         : GetFileMakerTemporaryDirectory(*CurrentEnvironment());
    return folder.ends_with('/') ? folder : folder + '/';
}

/// Makes the folder if it is missing, and tells whether only this user can change what it holds.
bool ClaimFolder(const std::string& folder)
{
    mkdir(folder.c_str(), S_IRWXU);
    struct stat details;
    // lstat() does not follow a symbolic link, so a link to a folder is refused. Mode 0755 passes,
    // 0775 does not.
    return lstat(folder.c_str(), &details) == 0 && S_ISDIR(details.st_mode) && details.st_uid == geteuid() &&
           (details.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

} // namespace

QVSMTPContainerAttachments::~QVSMTPContainerAttachments()
{
    clear();
}

void QVSMTPContainerAttachments::add(const Path& file, std::string_view content_type)
{
    attachments_.push_back({std::string(Trimmed(file.native(), kLineBreaks)), std::string(content_type)});
}

void QVSMTPContainerAttachments::add(std::string_view file_name, ByteView bytes, std::string_view content_type)
{
    // A folder for each file lets two attachments share a name, which the mail shows.
    const Path folder = temporary_attachments_directory() + "Quilvane-" + UniqueName();
    if (mkdir(folder.c_str(), S_IRWXU) != 0)
        ThrowSystemError();
    // Noted before the write, so that clear() also removes the folder of a write that failed.
    folders_.push_back(folder);

    // Without a slash rfind() gives npos, and npos + 1 is 0, so the whole name is kept.
    const auto file = folder / std::string(Trimmed(file_name.substr(file_name.rfind('/') + 1), kLineBreaks));
    if (const auto error = write_to_file(file, bytes); error != kNoError)
        throw QVPlugin_Exception(error);
    add(file, content_type);
}

void QVSMTPContainerAttachments::clear()
{
    for (const auto& folder : folders_)
        RecordError(Attempt<filesystem_error>([&] { remove_all(folder); }));
    folders_.clear();
    attachments_.clear();
}

std::string QVSMTPContainerAttachments::temporary_attachments_directory()
{
    const auto temporary = TemporaryFolder();
    const auto ours = temporary + "Quilvane";
    const auto attachments = ours + "/SMTP_Attachments";
    return ClaimFolder(ours) && ClaimFolder(attachments) ? attachments + '/' : temporary;
}

} // namespace quilvane

/*
 * Moves a transfer's bytes between libcurl and memory or files, keeps its trace and shows its
 * progress. The callbacks other than the progress one cast an untyped pointer, which must have
 * been set with exactly the type they expect. Attempt keeps exceptions away from libcurl, and
 * except in the trace a failure becomes the return value that ends the transfer. An upload's
 * position lives in its QVUploadSource, so libcurl can seek back and send it again, while the
 * display's state belongs to the process and is used under one mutex.
 */
#include "Network/QVCurlCallbacks.h"

#include "Core/QVError.h"
#include "Core/QVPlatform.h"
#include "Network/QVCurlTrace.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <mutex>

namespace quilvane {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kDownload = L"Download";

// The process has one progress display.
constinit std::mutex progress_mutex;
constinit Clock::time_point progress_last_update;
constinit bool progress_dialog_shown = false;

struct Progress {
    std::wstring direction;
    curl_off_t now;
    curl_off_t total;
    bool finished;
};

std::wstring Megabytes(curl_off_t bytes)
{
    // Adding half a tenth first rounds to the nearest tenth of a decimal megabyte: 1,260,000 bytes
    // give 13 tenths, shown as 1.3 MB.
    const auto tenths = (bytes + 50'000) / 100'000;
    return std::to_wstring(tenths / 10) + L'.' + std::to_wstring(tenths % 10) + L" MB";
}

short UpdateDisplay(const Progress& progress)
{
    const auto now = Clock::now();
    // A finished report is exempt from the wait, because dropping it would leave the display open.
    if (!progress.finished && now - progress_last_update < std::chrono::milliseconds(201))
        return kNoError;
    progress_last_update = now;
    const auto text = progress.direction + L"ing... " + Megabytes(progress.now) + L" of " + Megabytes(progress.total);
    return UpdateProgressDialog(progress.now + progress.finished, text); // A value beyond the maximum ends it.
}

short OpenDisplay(const Progress& progress)
{
    // A download that arrives all at once is finished at its first report, and is to end like any other.
    if (progress.finished && progress.direction != kDownload)
        return kNoError;
    const auto answer = DisplayProgressDialog(progress.direction + L" Progress",
                                              L"Starting " + progress.direction + L'.', progress.total, false);
    return answer == kNoError && progress.finished ? UpdateDisplay(progress) : answer;
}

short Show(const Progress& progress)
{
    const std::lock_guard lock(progress_mutex);
    const auto answer = progress_dialog_shown ? UpdateDisplay(progress) : OpenDisplay(progress);
    // After the end or an error the flag falls, so the next report, perhaps of another transfer,
    // opens a new display.
    progress_dialog_shown = answer == kNoError && !progress.finished;
    return answer;
}

} // namespace

std::size_t QVUploadSource::read(std::span<char> buffer)
{
    // seek() never lets position_ pass size_, so the subtraction cannot wrap. With 10 bytes in all
    // and 8 already read, a buffer of 4 is cut to 2, and the next call gives 0.
    buffer = buffer.first(std::min<std::uint64_t>(buffer.size(), size_ - position_));
    if (!file_)
        std::ranges::copy(bytes_.subspan(position_, buffer.size()), buffer.begin());
    else if (file_->read_at(position_, buffer).size() < buffer.size())
        throw QVPlugin_Exception(EIO); // The file has shrunk, and the server would wait for the rest.
    position_ += buffer.size();
    return buffer.size();
}

bool QVUploadSource::seek(std::uint64_t position)
{
    if (position > size_)
        return false;
    position_ = position;
    return true;
}

std::size_t WriteMemoryCallback(char* data, std::size_t size, std::size_t count, void* bytes)
{
    auto& collected = *static_cast<Bytes*>(bytes);
    const auto error = Attempt([&] { collected.insert(collected.end(), data, data + size * count); });
    RecordError(error);
    return error == kNoError ? size * count : 0;
}

std::size_t WriteFileCallback(char* data, std::size_t size, std::size_t count, void* file)
{
    const auto error = Attempt([&] { static_cast<QVOutputFile*>(file)->write({data, size * count}); });
    return error == kNoError ? size * count : 0;
}

std::size_t ReadMemoryCallback(char* buffer, std::size_t size, std::size_t count, void* source)
{
    // This stays the answer if the read throws; 0 would tell libcurl that the upload is complete.
    std::size_t answer = CURL_READFUNC_ABORT;
    Attempt([&] { answer = static_cast<QVUploadSource*>(source)->read({buffer, size * count}); });
    return answer;
}

int SeekFunction(void* source, curl_off_t offset, int origin)
{
    if (origin != SEEK_SET)
        return CURL_SEEKFUNC_CANTSEEK;
    // A negative offset becomes a huge unsigned position, which seek() refuses like any other
    // beyond the end.
    return static_cast<QVUploadSource*>(source)->seek(offset) ? CURL_SEEKFUNC_OK : CURL_SEEKFUNC_FAIL;
}

int TraceCallback(CURL*, curl_infotype type, char* data, std::size_t size, void* trace)
{
    // A trace that runs out of memory is no reason to give up the transfer.
    Attempt([&] { static_cast<QVCurlTrace*>(trace)->add(type, {data, size}); });
    return 0;
}

int progress_dialog(void*, curl_off_t download_total, curl_off_t downloaded, curl_off_t upload_total,
                    curl_off_t uploaded)
{
    const auto answer = Attempt([&] {
        return Show({.direction = download_total > 0 ? kDownload : L"Upload",
                     .now = downloaded > 0 ? downloaded : uploaded,
                     .total = download_total > 0 ? download_total : upload_total,
                     .finished = downloaded == download_total});
    });
    RecordError(answer);
    return answer;
}

} // namespace quilvane

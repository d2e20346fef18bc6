#pragma once

// What libcurl calls during a transfer. No exception leaves these functions.

#include "Core/QVFile.h"

#include <curl/curl.h>

#include <cstdint>

namespace quilvane {

/// What an upload sends, and how far it has come. The bytes or the file must outlive the transfer.
class QVUploadSource {
public:
    QVUploadSource() = default;
    explicit QVUploadSource(ByteView bytes) : bytes_(bytes), size_(bytes.size()) {}
    explicit QVUploadSource(const QVFile& file) : file_(&file), size_(file.status().st_size) {}

    std::uint64_t size() const { return size_; }
    /// Gives the number of bytes read, which is 0 at the end.
    std::size_t read(std::span<char> buffer);
    /// Refuses a position beyond the end.
    bool seek(std::uint64_t position);

private:
    ByteView bytes_;
    const QVFile* file_ = nullptr;
    std::uint64_t size_ = 0;
    std::uint64_t position_ = 0;
};

/// Appends to Bytes. Lack of memory is recorded, and ends the transfer.
std::size_t WriteMemoryCallback(char* data, std::size_t size, std::size_t count, void* bytes);
/// Appends to a QVOutputFile.
std::size_t WriteFileCallback(char* data, std::size_t size, std::size_t count, void* file);

// These two work on a QVUploadSource.

std::size_t ReadMemoryCallback(char* buffer, std::size_t size, std::size_t count, void* source);
int SeekFunction(void* source, curl_off_t offset, int origin);

/// Adds to a QVCurlTrace.
int TraceCallback(CURL*, curl_infotype type, char* data, std::size_t size, void* trace);

/// Reports to the platform's progress display. An error of the display is recorded, and ends the transfer.
int progress_dialog(void*, curl_off_t download_total, curl_off_t downloaded, curl_off_t upload_total,
                    curl_off_t uploaded);

} // namespace quilvane

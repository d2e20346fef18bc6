#include "Core/QVFileBuffer.h"

#include "Core/QVError.h"

#include <unistd.h>

namespace quilvane {

QVFileBuffer::QVFileBuffer(QVFile& file) : file_(file)
{
    setp(room_.data(), room_.data() + room_.size());
}

void QVFileBuffer::finish()
{
    sync();
    if (error_ != kNoError)
        throw QVPlugin_Exception(error_);
}

int QVFileBuffer::sync()
{
    if (error_ == kNoError)
        error_ = Attempt([this] { file_.write(ByteView(pbase(), pptr())); });
    setp(pbase(), epptr());
    return 0;
}

auto QVFileBuffer::overflow(int_type byte) -> int_type
{
    sync();
    return byte == traits_type::eof() ? 0 : sputc(traits_type::to_char_type(byte));
}

auto QVFileBuffer::seekoff(off_type offset, std::ios::seekdir from, std::ios::openmode) -> pos_type
{
    sync();
    return lseek(file_.descriptor(), offset,
                 from == std::ios::beg   ? SEEK_SET
                 : from == std::ios::cur ? SEEK_CUR
                                         : SEEK_END);
}

auto QVFileBuffer::seekpos(pos_type position, std::ios::openmode mode) -> pos_type
{
    return seekoff(position, std::ios::beg, mode);
}

} // namespace quilvane

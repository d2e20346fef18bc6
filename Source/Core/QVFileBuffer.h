#pragma once

#include "Core/QVErrorCodes.h"
#include "Core/QVFile.h"

#include <ios>
#include <streambuf>

namespace quilvane {

/// Lets a library write to a file through a std::ostream. The first failure is kept until finish(): a stream would lose
/// the error number, and the libraries neither look at its state nor survive its exceptions.
class QVFileBuffer : public std::streambuf {
public:
    explicit QVFileBuffer(QVFile& file);

    /// Writes what is held back, and throws if anything could not be written.
    void finish();

private:
    int sync() override;
    int_type overflow(int_type byte) override;
    pos_type seekoff(off_type offset, std::ios::seekdir from, std::ios::openmode) override;
    pos_type seekpos(pos_type position, std::ios::openmode mode) override;

    QVFile& file_;
    Bytes room_ = Bytes(64 * 1024);
    short error_ = kNoError;
};

} // namespace quilvane

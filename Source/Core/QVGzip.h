#pragma once

// The codec of compressed containers. A failure is recorded as the thread's last error, with zlib's code.

#include "Core/QVBytes.h"

namespace quilvane {

/// One gzip member at the highest level; no bytes after a failure.
Bytes CompressContainerStream(ByteView data);

/// Expands a gzip or zlib stream and any gzip members after it; other trailing bytes are ignored. A stream that is cut
/// short gives what it held so far, any other failure no bytes. Throws std::bad_alloc beyond what a container can hold.
Bytes UncompressContainerStream(ByteView data);

} // namespace quilvane

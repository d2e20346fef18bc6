#pragma once

#include "Core/QVBytes.h"

namespace quilvane {

inline constexpr std::size_t kMDC2BlockSize = 8;

/// MDC-2 on DES (ISO/IEC 10118-2, padded with zeros), which most builds of OpenSSL leave out.
Bytes MDC2(ByteView data);

} // namespace quilvane

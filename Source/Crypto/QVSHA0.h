#pragma once

#include "Core/QVBytes.h"

namespace quilvane {

inline constexpr std::size_t kSHA0BlockSize = 64;

/// The withdrawn digest of FIPS 180, which OpenSSL no longer has.
Bytes SHA0(ByteView data);

} // namespace quilvane

#pragma once

#include <string>

namespace quilvane::fuzz {

/// Encodings of each kind: Unicode's, with and without a byte order, single bytes, several bytes that show no
/// beginning, and shift states.
inline const std::string kEncodings[] = {"UTF-8",      "UTF-16",       "UTF-16LE",  "UTF-16BE", "UTF-32",
                                         "ISO-8859-1", "WINDOWS-1252", "SHIFT_JIS", "EUC-JP",   "GB18030",
                                         "UTF-7",      "ISO-2022-JP",  "MACINTOSH", "utf-16le"};

} // namespace quilvane::fuzz

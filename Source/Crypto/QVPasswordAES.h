#pragma once

// Texts under a password, as the Base64 of an IV, a carriage return and AES-256-CFB cipher text. The password alone
// decides the IV and nothing checks integrity; stored data depends on both.

#include "Core/QVBytes.h"

#include <string>
#include <string_view>

namespace quilvane {

std::string EncryptWithPassword(const std::string& password, ByteView text);

/// A wrong password gives other bytes. Throws kAESFormatError unless a whole IV and the separator come first.
Bytes DecryptWithPassword(const std::string& password, std::string_view encrypted);

} // namespace quilvane

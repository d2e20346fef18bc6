#pragma once

// The library's symmetric ciphers, by name. The empty name is AES-256 in CFB mode.

#include "Core/QVBytes.h"

#include <string>

namespace quilvane {

/// Which way a cipher runs, and what a failure of each of its steps throws.
struct QVCipherOperation {
    bool encrypts;
    short init_error;
    short update_error;
    short final_error;
};

/// The key and the IV must have the cipher's sizes, where it has any. No authentication tag is made or checked.
Bytes RunCipher(const QVCipherOperation& operation, const std::string& name, ByteView data, ByteView key, ByteView iv,
                bool padding);

Bytes CipherEncrypt(const std::string& cipher, ByteView data, ByteView key, ByteView iv, bool padding);
Bytes CipherDecrypt(const std::string& cipher, ByteView data, ByteView key, ByteView iv, bool padding);

} // namespace quilvane

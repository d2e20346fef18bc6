#pragma once

// The plug-in's own error codes. The codes of the system, the host and the libraries pass through beside them, so a
// number can have several meanings; the function that recorded it tells them apart.

namespace quilvane {

inline constexpr short kNoError = 0;
inline constexpr short kUnexpectedError = -1;
inline constexpr short kFunctionFailed = -1; ///< What the host is answered after any failure.
inline constexpr short kFileNotFoundError = 2;
inline constexpr short kNotImplementedError = 3;
inline constexpr short kLowMemoryError = 7;
inline constexpr short kMissingDataError = 10;
inline constexpr short kNotAContainerError = 413;
inline constexpr short kInvalidUTF8Error = 10100;
inline constexpr short kCommandTimeoutError = 12000;

// Files and archives
inline constexpr short kDuplicateNameError = 12;
inline constexpr short kStripSizeMismatchError = 10000;
inline constexpr short kZipError = 10200;

// JPEG
inline constexpr short kNoImageDataError = 102;
inline constexpr short kJPEGHeaderError = 15000;
inline constexpr short kJPEGDecompressorError = 15001;
inline constexpr short kJPEGDecompressError = 15002;
inline constexpr short kJPEGCompressError = 15003;
inline constexpr short kJPEGCompressorError = 15004;

// JSON
inline constexpr short kJSONParseError = 1;
inline constexpr short kJSONPathNotFoundError = 2;
inline constexpr short kJSONValueTypeError = 3;

// Transfer options
inline constexpr short kInvalidNameError = 11;
inline constexpr short kNotFoundError = 401;
inline constexpr short kCurlOptionTypeError = 13000;

// Password-based AES
inline constexpr short kAESKeyDerivationError = 14000;
inline constexpr short kAESInitError = 14001;
inline constexpr short kAESEncryptError = 14002;
inline constexpr short kAESDecryptError = 14003;
inline constexpr short kAESFormatError = 14004;

// Digests and HMAC
inline constexpr short kDigestAlgorithmError = 15000;
inline constexpr short kHMACKeyDecodeError = 16000;
inline constexpr short kHMACMessageDecodeError = 16001;

// RSA signatures
inline constexpr short kRSAKeyBufferError = 17000;
inline constexpr short kRSAPrivateKeyError = 17001;
inline constexpr short kRSAPublicKeyError = 17002;
inline constexpr short kRSASignDigestError = 17003;
inline constexpr short kRSASignError = 17004;
inline constexpr short kRSAVerifyInitError = 17005;
inline constexpr short kRSAVerifyUpdateError = 17006;
inline constexpr short kDigestNameError = 17007;

// Ciphers by name
inline constexpr short kCipherNameError = 17010;
inline constexpr short kCipherEncryptInitError = 17011;
inline constexpr short kCipherEncryptUpdateError = 17012;
inline constexpr short kCipherEncryptFinalError = 17013;
inline constexpr short kCipherDecryptInitError = 17015;
inline constexpr short kCipherDecryptUpdateError = 17016;
inline constexpr short kCipherDecryptFinalError = 17017;
inline constexpr short kCipherDataSizeError = 17018;
inline constexpr short kCipherKeyLengthError = 17019;
inline constexpr short kCipherIVLengthError = 17020;

} // namespace quilvane

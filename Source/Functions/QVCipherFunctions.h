/*
 * Declares the host-callable entry points for encrypting, decrypting, signing and verifying, which
 * all share the ExternalFunction signature.
 */
#pragma once

// Encryption and signatures.

#include "Functions/QVExternalFunction.h"

namespace quilvane {

ExternalFunction QV_Encrypt_AES;
ExternalFunction QV_Decrypt_AES;
ExternalFunction QV_CipherEncrypt;
ExternalFunction QV_CipherDecrypt;
ExternalFunction QV_SignatureGenerateRSA;
ExternalFunction QV_SignatureVerifyRSA;

} // namespace quilvane

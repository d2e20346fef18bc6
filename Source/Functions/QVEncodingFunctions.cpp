/*
 * Converts text and bytes between encodings and computes digests for calculations. Each function
 * reads its parameters in order, passes them to the Base64, digest or HMAC helpers, and sets the
 * answer inside Guarded(). Algorithms and encodings arrive as numbers, with defaults for optional
 * parameters.
 */
#include "Functions/QVEncodingFunctions.h"

#include "Bridge/QVParameters.h"
#include "Bridge/QVResults.h"
#include "Core/QVError.h"
#include "Crypto/QVBase64.h"
#include "Crypto/QVMessageDigest.h"

namespace quilvane {

fmx::errcode QV_Base64_Decode_Deprecated(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    return Guarded([&] {
        const auto bytes = Base64_Decode(ParameterAsUTF8String(parameters, 0));
        // A name makes the result a named file; without one the decoded bytes are set on their
        // own.
        if (const auto name = ParameterAsUTF8String(parameters, 1); name.empty())
            SetResult(bytes, result);
        else
            SetResult(name, bytes, result);
    });
}

fmx::errcode QV_Base64_Encode_Deprecated(short id, const fmx::ExprEnv&, const fmx::DataVect& parameters,
                                         fmx::Data& result)
{
    return Guarded([&] {
        // The same code serves two registrations: the ID the host passes in decides whether the
        // URL variant of the alphabet is used.
        const auto text = Base64_Encode(ParameterAsVectorChar(parameters, 0), id == kBase64URLEncodeID);
        SetResult(text, result);
    });
}

fmx::errcode QV_XOR(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    return Guarded([&] {
        auto text = ParameterAsUTF8String(parameters, 0);
        // The mask is cut down to one byte, so 257 acts like 1. With mask 1, "AB" (41 42 in hex)
        // becomes 40 43 and the result is "4043".
        const auto mask = static_cast<char>(ParameterAsLong(parameters, 1));
        for (char& byte : text)
            byte ^= mask;
        // Hex is used because the masked bytes need not be valid text any more.
        SetResult(HexEncode(text, LetterCase::kLower), result);
    });
}

fmx::errcode QV_MessageDigest(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    return Guarded([&] {
        const auto text = ParameterAsUTF8String(parameters, 0);
        // The defaults are SHA-256 and hex here, whereas QV_HMAC_Deprecated defaults to SHA-1, so
        // the two must not be made to share one default.
        const auto algorithm = ParameterAsLong(parameters, 1, kDigestSHA256);
        const auto encoding = ParameterAsLong(parameters, 2, kEncodingHex);
        SetResult(message_digest(text, algorithm, encoding), result);
    });
}

fmx::errcode QV_HMAC_Deprecated(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    return Guarded([&] {
        const auto message = ParameterAsUTF8String(parameters, 0);
        const auto key = ParameterAsUTF8String(parameters, 1);
        const auto algorithm = ParameterAsLong(parameters, 2, kDigestSHA1);
        const auto output_encoding = ParameterAsLong(parameters, 3, kEncodingHex);
        const auto input_encoding = ParameterAsLong(parameters, 4, kEncodingNone);
        // The parameter order differs from that of HMAC(): the key is the second parameter but the
        // fourth argument, behind the output encoding. The input encoding defaults to none.
        SetResult(HMAC(message, algorithm, output_encoding, key, input_encoding), result);
    });
}

} // namespace quilvane

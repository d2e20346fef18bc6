/*
 * Connects the host's calculation functions to the encryption and signature code. Each function
 * reads its parameters by position, passes them on and stores the outcome in `result`, all inside
 * Guarded, which supplies the returned error code. Binary input may come as a container or as
 * encoded text. Where a file name is accepted, it decides whether binary output is stored under
 * that name or as text.
 */
#include "Functions/QVCipherFunctions.h"

#include "Bridge/QVParameters.h"
#include "Bridge/QVResults.h"
#include "Core/QVError.h"
#include "Core/QVText.h"
#include "Crypto/QVBase64.h"
#include "Crypto/QVCipher.h"
#include "Crypto/QVPasswordAES.h"
#include "Crypto/QVSignature.h"

namespace quilvane {

namespace {

/// What is left of a damaged container must not be encrypted, signed or used as a key.
Bytes IntactBytes(const fmx::DataVect& parameters, unsigned index)
{
    // The check has to follow the read, or an error recorded while reading would go unnoticed.
    auto bytes = ParameterAsVectorChar(parameters, index);
    StopIfErrorRecorded();
    return bytes;
}

// A container's bytes are taken as they are, while text is decoded: "00FF" gives two bytes.
Bytes HexOrContainer(const fmx::DataVect& parameters, unsigned index)
{
    return BinaryDataAvailable(parameters, index) ? IntactBytes(parameters, index)
                                                  : HexDecode(ParameterAsUTF8String(parameters, index));
}

// The counterpart for signatures, whose text form is Base64: "TWFu" gives three bytes.
Bytes Base64OrContainer(const fmx::DataVect& parameters, unsigned index)
{
    return BinaryDataAvailable(parameters, index) ? IntactBytes(parameters, index)
                                                  : Base64_Decode(ParameterAsUTF8String(parameters, index));
}

/// A CR LF becomes one line end, as an empty line would end the headers of a protected key too early.
std::string ParameterAsPEM(const fmx::DataVect& parameters, unsigned index)
{
    return ConvertFileMakerEOLs(ParameterAsUTF8String(parameters, index));
}

// Both directions share this body, so CipherEncrypt and CipherDecrypt must keep the same
// signature.
fmx::errcode CipherFunction(decltype(CipherEncrypt) run, const fmx::DataVect& parameters, fmx::Data& result)
{
    return Guarded([&] {
        const auto cipher = ParameterAsUTF8String(parameters, 0);
        auto data = HexOrContainer(parameters, 1);
        const auto key = HexOrContainer(parameters, 2);
        const auto iv = HexOrContainer(parameters, 3);
        // The output replaces the input in `data`, which is why that alone is not const.
        data = run(cipher, data, key, iv, ParameterAsBoolean(parameters, 4, true));
        // Without a name the bytes 0A FF become the text "0AFF", which HexOrContainer can read
        // back as the data of the opposite call.
        if (const auto name = ParameterAsUTF8String(parameters, 5); name.empty())
            SetResult(HexEncode(data, LetterCase::kUpper), result);
        else
            SetResult(name, data, result);
    });
}

} // namespace

// Both parameters are passed as UTF-8 text, with no hex decoding and no container branch, unlike
// in QV_CipherEncrypt.
fmx::errcode QV_Encrypt_AES(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    return Guarded([&] {
        SetResult(EncryptWithPassword(ParameterAsUTF8String(parameters, 0), ParameterAsUTF8String(parameters, 1)),
                  result);
    });
}

fmx::errcode QV_Decrypt_AES(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    return Guarded([&] {
        SetResult(DecryptWithPassword(ParameterAsUTF8String(parameters, 0), ParameterAsUTF8String(parameters, 1)),
                  result);
    });
}

fmx::errcode QV_CipherEncrypt(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    return CipherFunction(CipherEncrypt, parameters, result);
}

fmx::errcode QV_CipherDecrypt(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    return CipherFunction(CipherDecrypt, parameters, result);
}

fmx::errcode QV_SignatureGenerateRSA(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    return Guarded([&] {
        // Text is not decoded from hex or Base64 here, and QV_SignatureVerifyRSA reads its data in
        // the same way, so that both work on the same bytes.
        const auto data = IntactBytes(parameters, 0);
        const auto key = ParameterAsPEM(parameters, 1);
        const auto password = ParameterAsUTF8String(parameters, 2);
        // The order differs from the host's: parameter 3 goes before the password, which is
        // parameter 2.
        const auto signature = SignatureGenerate_RSA(data, key, ParameterAsUTF8String(parameters, 3), password);
        if (const auto name = ParameterAsUTF8String(parameters, 4); name.empty())
            SetResult(Base64_Encode(signature), result);
        else
            SetResult(name, signature, result);
    });
}

fmx::errcode QV_SignatureVerifyRSA(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    return Guarded([&] {
        const auto data = IntactBytes(parameters, 0);
        const auto key = ParameterAsPEM(parameters, 1);
        // Accepts either form that QV_SignatureGenerateRSA produces, the Base64 text or the named
        // container.
        const auto signature = Base64OrContainer(parameters, 2);
        // The outcome of the check becomes the function's result, apart from the error code that
        // Guarded returns.
        SetResult(SignatureVerify_RSA(data, key, signature, ParameterAsUTF8String(parameters, 3)), result);
    });
}

} // namespace quilvane

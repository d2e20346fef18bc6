#include "Crypto/QVMDC2.h"

#include "Core/QVError.h"
#include "Crypto/QVOpenSSL.h"

#include <algorithm>
#include <array>
#include <functional>

namespace quilvane {

namespace {

using Block = std::array<unsigned char, kMDC2BlockSize>;

/// The block encrypted under `key`, XOR itself. Two of the key's bits are set to `mark`, which keeps the keys of the
/// digest's two halves apart.
Block Compress(EVP_CIPHER_CTX* des, Block key, unsigned char mark, const Block& block)
{
    key[0] = (key[0] & 0x9F) | mark;
    Block output;
    int size = 0;
    Require(EVP_EncryptInit_ex2(des, nullptr, key.data(), nullptr, nullptr) &&
                EVP_EncryptUpdate(des, output.data(), &size, block.data(), kMDC2BlockSize),
            kUnexpectedError);
    std::ranges::transform(output, block, output.begin(), std::bit_xor<unsigned char>());
    return output;
}

} // namespace

Bytes MDC2(ByteView data)
{
    const QVOpenSSLScope openssl;
    const CipherContext des(Allocated(EVP_CIPHER_CTX_new()));
    Require(EVP_EncryptInit_ex2(des.get(), openssl.cipher("DES-ECB").get(), nullptr, nullptr, nullptr),
            kUnexpectedError);

    Block first, second;
    first.fill(0x52);
    second.fill(0x25);
    for (std::size_t offset = 0; offset < data.size(); offset += kMDC2BlockSize) {
        Block block{};
        std::ranges::copy(AsText(data).substr(offset, kMDC2BlockSize), block.begin());
        first = Compress(des.get(), first, 0x40, block);
        second = Compress(des.get(), second, 0x20, block);
        std::swap_ranges(first.begin() + kMDC2BlockSize / 2, first.end(), second.begin() + kMDC2BlockSize / 2);
    }

    Bytes digest(2 * kMDC2BlockSize);
    std::ranges::copy(second, std::ranges::copy(first, digest.begin()).out);
    return digest;
}

} // namespace quilvane

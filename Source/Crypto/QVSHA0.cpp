#include "Crypto/QVSHA0.h"

#include <boost/endian/conversion.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

namespace quilvane {

namespace {

constexpr std::size_t kLengthSize = 8;

using Word = std::uint32_t;
using State = std::array<Word, 5>;

Word Mix(std::size_t round, Word b, Word c, Word d)
{
    if (round < 20)
        return ((b & c) | (~b & d)) + 0x5A827999;
    if (round < 40)
        return (b ^ c ^ d) + 0x6ED9EBA1;
    if (round < 60)
        return ((b & c) | (b & d) | (c & d)) + 0x8F1BBCDC;
    return (b ^ c ^ d) + 0xCA62C1D6;
}

void AddBlock(State& state, const char* block)
{
    std::array<Word, 80> words;
    for (std::size_t i = 0; i < 16; ++i)
        words[i] = boost::endian::load_big_u32(AsUnsigned(block) + 4 * i);
    for (std::size_t i = 16; i < words.size(); ++i)
        words[i] = words[i - 3] ^ words[i - 8] ^ words[i - 14] ^ words[i - 16]; // SHA-1 differs only by rotating this.

    auto working = state;
    for (std::size_t round = 0; round < words.size(); ++round) {
        const auto [a, b, c, d, e] = working;
        working = {std::rotl(a, 5) + Mix(round, b, c, d) + e + words[round], a, std::rotl(b, 30), c, d};
    }
    for (std::size_t i = 0; i < state.size(); ++i)
        state[i] += working[i];
}

/// Gives the bytes that do not fill a block.
ByteView AddBlocks(State& state, ByteView data)
{
    for (; data.size() >= kSHA0BlockSize; data = data.subspan(kSHA0BlockSize))
        AddBlock(state, data.data());
    return data;
}

} // namespace

Bytes SHA0(ByteView data)
{
    State state = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    const auto rest = AddBlocks(state, data);

    Bytes tail(rest.size() + kLengthSize < kSHA0BlockSize ? kSHA0BlockSize : 2 * kSHA0BlockSize);
    *std::ranges::copy(rest, tail.begin()).out = '\x80';
    boost::endian::store_big_u64(AsUnsigned(&tail[tail.size() - kLengthSize]), 8 * data.size());
    AddBlocks(state, tail);

    Bytes digest(sizeof state);
    for (std::size_t i = 0; i < state.size(); ++i)
        boost::endian::store_big_u32(AsUnsigned(&digest[4 * i]), state[i]);
    return digest;
}

} // namespace quilvane

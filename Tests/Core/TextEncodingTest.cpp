#include "Core/QVTextEncoding.h"

#include "Core/QVError.h"
#include "Core/QVText.h"
#include "Support/Machine.h"

#include <gtest/gtest.h>

namespace quilvane::test {
namespace {

using namespace std::string_literals;

TEST(UTF8, OnlyWellFormedTextIsValid)
{
    for (const auto& padding : {""s, std::string(15, 'a'), std::string(16, 'a')}) {
        for (const auto& text : {""s, "a\0b"s, "é€😀"s, "\xED\x9F\xBF"s, "\xF4\x8F\xBF\xBF"s})
            EXPECT_TRUE(IsValidUTF8(padding + text + padding)) << text;
        for (const auto& text : {"A\xFF", "AB\xFF", "\xC3", "\x80", "\xC0\x80", "\xE0\x9F\xBF", "\xED\xA0\x80",
                                 "\xF0\x8F\xBF\xBF", "\xF4\x90\x80\x80", "\xE2\x82"})
            EXPECT_FALSE(IsValidUTF8(padding + text + padding)) << testing::PrintToString(text);
    }
}

TEST(TextEncoding, ReadingFallsBackToUTF8AndThenUTF16)
{
    const std::tuple<std::string, std::string, std::string, int> cases[] = {
        {"ISO-8859-1", "\xE9", "é", 0},
        {"ISO-8859-1", "\xFF\xFE", "ÿþ", 0},
        {"ASCII", "é", "é", 0},
        {"UTF-8", "\x41\xFF\x42\x43", "\u41FF\u4243", 0},
        {"UTF-8", "\xFF\xFEh\0i\0"s, "hi", 0},
        {"UTF-16", "\0h\0i"s, "hi", 0},
        {"utf16", "\xFE\xFF\0h"s, "h", 0},
        {"UTF-8", "\xE9", "", EINVAL},
        {"UTF-8", "\x41\xFF\x42", "", EINVAL},
        {"UTF-8", "\xDC\xFF\x41\x41", "", kInvalidUTF8Error},
        {"no such encoding", "a", "", EINVAL},
    };
    for (const auto& [encoding, bytes, expected, error] : cases) {
        std::string text;
        EXPECT_EQ(Attempt([&] { text = ConvertTextToUTF8(bytes, encoding); }), error) << testing::PrintToString(bytes);
        EXPECT_EQ(text, expected);
    }
}

TEST(TextEncoding, WritingAgreesWithIconvOrFails)
{
    OnNewThread([] {
        const std::string text = std::string(1000, 'a') + "日本";
        for (const auto* const encoding : {"UTF-32", "ISO-2022-JP", "UTF-8"}) {
            g_text_encoding = encoding;
            EXPECT_EQ(EncodeText(text), OutputOf("iconv -f UTF-8 -t " + g_text_encoding, text)) << encoding;
        }
        g_text_encoding = "ISO-8859-1";
        EXPECT_EQ(Attempt([&] { EncodeText(text); }), EILSEQ);
    });
}

} // namespace
} // namespace quilvane::test

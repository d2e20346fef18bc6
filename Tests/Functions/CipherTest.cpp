#include "Support/PluginTest.h"

#include <sstream>

namespace quilvane::test {
namespace {

using PasswordAES = PluginTest;
using Ciphers = PluginTest;

/// The hex of that many bytes, all different.
std::string Hex(std::size_t size)
{
    std::string hex;
    for (std::size_t i = 1; i <= size; ++i)
        hex += {"0123456789ABCDEF"[i / 16 % 16], "0123456789ABCDEF"[i % 16]};
    return hex;
}

/// Encrypts as QV_Encrypt_AES does, with `extra` after the IV.
std::string EncryptedByOpenSSL(const std::string& password, std::string_view text, const std::string& extra = "")
{
    const std::string script = R"(
import base64, hashlib, subprocess, sys
derived = block = b""
while len(derived) < 48:
    block += sys.argv[1].encode()
    for _ in range(5):
        block = hashlib.sha1(block).digest()
    derived += block
key, iv = derived[:32], derived[32:48].replace(b"\r", b"\n")
body = subprocess.check_output(["openssl", "enc", "-aes-256-cfb", "-K", key.hex(), "-iv", iv.hex()])
print(base64.b64encode(iv + sys.argv[2].encode() + b"\r" + body).decode(), end="")
)";
    return OutputOf("python3 -c " + ShellQuoted(script) + ' ' + ShellQuoted(password) + ' ' + ShellQuoted(extra), text);
}

TEST_F(PasswordAES, AgreesWithOpenSSLBothWays)
{
    const std::pair<std::string, std::string> cases[] = {
        {"pässword", "Grüße\rfrom more than one block"},
        {"", ""},
        {"key1", "The IV of this password holds a carriage return"},
    };
    for (const auto& [password, text] : cases) {
        const auto encrypted = EncryptedByOpenSSL(password, text);
        EXPECT_EQ(call("QV_Encrypt_AES", password, text).text(), encrypted);
        EXPECT_EQ(call("QV_Decrypt_AES", password, encrypted).text(), text);
    }
    EXPECT_EQ(call("QV_Decrypt_AES", "key", EncryptedByOpenSSL("key", "text", "ignored")).text(), "text");
}

TEST_F(PasswordAES, RefusesWhatItCannotHaveWritten)
{
    const std::pair<std::string, int> cases[] = {
        {"not*Base64", -1},
        {"", 14004},
        {OutputOf("base64", "there is no separator in this"), 14004},
        {OutputOf("base64", "fifteen bytes..\rand the cipher text"), 14004},
        {EncryptedByOpenSSL("other", "a wrong password gives no UTF-8"), 10100},
    };
    for (const auto& [text, error] : cases)
        EXPECT_THAT(call("QV_Decrypt_AES", "key", text), AllOf(FailsWith(error), HasNoResult())) << text;
}

TEST_F(Ciphers, AgreeWithOpenSSLBothWays)
{
    const std::tuple<std::string, int, int> cases[] = {
        {"", 32, 16},         {"aes256", 32, 16}, {"AES-128-ECB", 16, 0},    {"aes-192-ctr", 24, 16},
        {"chacha20", 32, 16}, {"des3", 24, 8},    {"des-ede3", 24, 0},       {"des", 8, 8},
        {"blowfish", 16, 8},  {"bf-cfb", 16, 8},  {"cast", 16, 8},           {"rc2", 16, 8},
        {"rc2-40-cbc", 5, 8}, {"rc4", 16, 0},     {"id-aes128-wrap", 16, 8},
    };
    const auto data = Hex(48);
    for (const auto& [name, key_size, iv_size] : cases) {
        const auto key = Hex(key_size);
        const auto iv = Hex(iv_size);
        for (const bool padding : {true, false}) {
            const auto command = "openssl enc -provider default -provider legacy -" +
                                 (name.empty() ? "aes-256-cfb" : name) + " -K " + key +
                                 (iv.empty() ? "" : " -iv " + iv) + (padding ? "" : " -nopad");
            const auto encrypted = OutputOf("basenc --base16 -d | " + command + " | basenc --base16 -w0", data);
            EXPECT_EQ(call("QV_CipherEncrypt", name, data, key, iv, padding).text(), encrypted) << command;
            EXPECT_EQ(call("QV_CipherDecrypt", name, encrypted, key, iv, padding).text(), data) << command;
        }
    }
}

TEST_F(Ciphers, MatchPublishedVectorsThatTheCommandCannotMake)
{
    const std::string zeros(32, '0');
    const std::array<std::string, 5> cases[] = {
        {"rc4", "506C61696E74657874", "4B6579", Hex(3), "BBF316E8D940AF0AD3"},
        {"bf-ecb", "FEDCBA9876543210", "F0", "", "F9AD597C49DB005E"},
        {"cast5-ecb", "0123456789ABCDEF", "0123456712", "", "7AC816D16E9B302E"},
        {"aes-128-ccm", "202122232425262728292A2B2C2D2E2F3031323334353637", "404142434445464748494A4B4C4D4E4F",
         "101112131415161718191A1B", "E3B201A9F5B71A7A9B1CEAECCD97E70B6176AAD9A4428AA5"},
        {"aes-128-gcm", zeros, zeros, zeros.substr(8), "0388DACE60B6A392F328C2B971B2FE78"},
    };
    for (const auto& [name, data, key, iv, encrypted] : cases)
        EXPECT_EQ(call("QV_CipherEncrypt", name, data, key, iv, false).text(), encrypted) << name;
}

TEST_F(Ciphers, TakeAndGiveContainersByteForByte)
{
    const auto key = FileContainer("key", "0123456789abcdef");
    const auto encrypted = OutputOf("openssl enc -aes-128-ecb -K 30313233343536373839616263646566", "ABCD");
    EXPECT_THAT(call("QV_CipherEncrypt", "aes-128-ecb", FileContainer("in", "ABCD"), key, "", true, "out"),
                HoldsFile("out", encrypted));
    EXPECT_EQ(call("QV_CipherDecrypt", "aes-128-ecb", FileContainer("in", encrypted), key).text(), "41424344");

    const Container damaged{{"FNAM", "in"}, {"ZLIB", "not compressed"}};
    EXPECT_THAT(call("QV_CipherEncrypt", "aes-128-ecb", damaged, key), AllOf(FailsWith(-3), HasNoResult()));
}

TEST_F(Ciphers, NameWhatIsWrong)
{
    struct Case {
        std::string name, data, key, iv;
        bool padding;
        int encrypting, decrypting;
    };
    const Case cases[] = {
        {"nonsense", "", "", "", true, 17010, 17010},
        {"", "", Hex(32), "", true, 17020, 17020},
        {"aes-256-cbc", "", Hex(16), Hex(15), true, 17020, 17020},
        {"aes-256-cbc", "", Hex(16), Hex(16), true, 17019, 17019},
        {"rc4", "", "", "", true, 17019, 17019},
        {"aes-128-ecb", Hex(15), Hex(16), "", false, 17013, 17017},
        {"aes-128-ecb", Hex(16), Hex(16), "", true, 0, 17017},
        {"aes-128-xts", Hex(15), Hex(32), Hex(16), true, 17012, 17016},
        {"aes-128-gcm", Hex(16), Hex(16), Hex(12), true, 0, 17017},
        {"aes-128-siv", Hex(16), Hex(32), "", true, 17011, 17015},
        {"AES-128-CBC-HMAC-SHA1", "E717D9BE0BD90F750B58E38385F082AB", Hex(16), Hex(16), true, 17011, 17015},
        {"aes-256-cbc-hmac-sha1", Hex(32), Hex(32), Hex(16), false, 17011, 17015},
        {"Aes-128-Cbc-Hmac-Sha256", Hex(16), Hex(16), Hex(16), true, 17011, 17015},
        {"aes-256-CBC-hmac-SHA256", Hex(3), Hex(32), Hex(16), true, 17011, 17015},
        {"id-aes128-wrap", "", Hex(16), "A6A6A6A6A6A6A6A6", true, 17012, 17016},
        {"id-aes192-wrap", "", Hex(24), "A6A6A6A6A6A6A6A6", false, 17012, 17016},
        {"id-aes128-wrap-pad", "", Hex(16), "A65959A6", true, 17012, 17016},
        {"id-aes256-wrap-pad", "", Hex(32), "A65959A6", true, 17012, 17016},
        {"aes-128-ccm", "", Hex(16), Hex(12), true, 0, 17016},
        {"aes-256-ccm", Hex(16), Hex(32), Hex(12), true, 0, 17016},
        {"rc4", "abc", "01", "", true, -1, -1},
        {"rc4", "", "zz", "", true, -1, -1},
    };
    for (const auto& [name, data, key, iv, padding, encrypting, decrypting] : cases) {
        for (const auto& [function, error] :
             {std::pair{"QV_CipherEncrypt", encrypting}, {"QV_CipherDecrypt", decrypting}}) {
            const auto outcome = call(function, name, data, key, iv, padding);
            EXPECT_EQ(outcome.error, error) << function << ' ' << name;
            EXPECT_EQ(outcome.has_result(), error == 0) << function << ' ' << name;
        }
    }
}

TEST_F(Ciphers, EveryListedCipherGivesTheDataBackOrAnError)
{
    std::istringstream names(OutputOf("openssl list -cipher-algorithms -provider default -provider legacy"
                                      " | sed -n 's/ @ .*//p' | tr -d '{} ' | cut -d, -f1"));
    int round_trips = 0;
    for (std::string name; names >> name;) {
        SCOPED_TRACE(name);
        std::string iv;
        while (call("QV_CipherEncrypt", name, "", "", iv).error == 17020)
            iv += "07";
        for (const int key_size : {1, 5, 8, 16, 24, 32, 48, 64, 300}) {
            const auto key = Hex(key_size);
            if (call("QV_CipherEncrypt", name, "", key, iv).error == 17019)
                continue;
            for (const int size : {0, 1, 8, 16, 17, 64}) {
                const auto data = Hex(size);
                call("QV_CipherDecrypt", name, data, key, iv);
                const auto encrypted = call("QV_CipherEncrypt", name, data, key, iv);
                if (!encrypted.has_result())
                    continue;
                if (const auto decrypted = call("QV_CipherDecrypt", name, encrypted.text(), key, iv);
                    decrypted.has_result()) {
                    EXPECT_EQ(decrypted.text(), data);
                    ++round_trips;
                }
            }
        }
    }
    EXPECT_GT(round_trips, 1000);
}

} // namespace
} // namespace quilvane::test

// How the loaded plug-in shares OpenSSL with its host, whose part this program plays.

#include "Crypto/QVOpenSSL.h"
#include "Support/PluginTest.h"

#include <openssl/err.h>
#include <openssl/provider.h>

#include <latch>

namespace quilvane::test {
namespace {

using SharedOpenSSL = PluginTest;

TEST_F(SharedOpenSSL, TheHostGetsNeitherOurOldCiphersNorOurErrors)
{
    EXPECT_THAT(call("QV_CipherEncrypt", "rc4", "00", "01"), Succeeds());
    EXPECT_FALSE(OSSL_PROVIDER_available(nullptr, "legacy"));

    const auto key = OutputOf("openssl genrsa 1024");
    const auto locked = OutputOf("openssl pkcs8 -topk8 -passout pass:secret", key);
    const auto public_key = OutputOf("openssl rsa -pubout", key);
    const auto bad_signature = std::string(170, 'A') + "==";
    // Each of these makes OpenSSL queue an error, or would if we let it.
    const std::vector<std::pair<const char*, host::Values>> calls = {
        {"QV_CipherEncrypt", Parameters("nonsense", "00", "00")},
        {"QV_CipherEncrypt", Parameters("aes-256-cbc", "00", "0011", std::string(32, '0'))},
        {"QV_CipherDecrypt", Parameters("aes-128-ecb", std::string(32, '0'), std::string(32, '0'), "")},
        {"QV_Decrypt_AES", Parameters("wrong", "WeJbsTk2QtDc4VT30jH76w3hAwZVLA==")},
        {"QV_MessageDigest", Parameters("abc", 4)},
        {"QV_HMAC_Deprecated", Parameters("abc", "key", 6)},
        {"QV_SignatureGenerateRSA", Parameters("", "00")},
        {"QV_SignatureGenerateRSA", Parameters("", locked, "wrong")},
        {"QV_SignatureGenerateRSA", Parameters("", key, "", "shake128")},
        {"QV_SignatureVerifyRSA", Parameters("", "00", "00")},
        {"QV_SignatureVerifyRSA", Parameters("", public_key, bad_signature)},
    };
    for (const auto& [function, parameters] : calls) {
        Call(function, parameters);
        EXPECT_EQ(ERR_peek_error(), 0) << function;
    }
}

TEST(OpenSSLLifeCycle, AMissingLegacyProviderFailsOnlyWhatNeedsIt)
{
    const EnvironmentVariable modules("OPENSSL_MODULES", "/nonexistent");
    host::LoadedPlugin plugin;
    EXPECT_EQ(plugin.init(), 62);
    EXPECT_THAT(Call("QV_MessageDigest", Parameters("abc")), Succeeds());
    EXPECT_THAT(Call("QV_MessageDigest", Parameters("abc", 4)), AllOf(FailsWith(-1), HasNoResult()));
    EXPECT_THAT(Call("QV_HMAC_Deprecated", Parameters("abc", "key", 4)), AllOf(FailsWith(-1), HasNoResult()));
    EXPECT_THAT(Call("QV_CipherEncrypt", Parameters("rc4", "00", "01")), FailsWith(17010));
}

// Signing draws random numbers, for which OpenSSL keeps state per thread and context.
TEST(OpenSSLLifeCycle, ThreadsThatSignedMayOutliveThePlugin)
{
    constexpr int kThreads = 4;
    const auto key = OutputOf("openssl genrsa 1024");
    const auto sign = [&] { EXPECT_THAT(Call("QV_SignatureGenerateRSA", Parameters("x", key)), Succeeds()); };
    for (int cycle = 0; cycle < 3; ++cycle) {
        std::latch all_signed(kThreads), unloaded(1);
        std::vector<std::jthread> threads;
        {
            host::LoadedPlugin plugin;
            plugin.init();
            for (int i = 0; i < kThreads; ++i)
                threads.emplace_back([&] {
                    sign();
                    all_signed.count_down();
                    unloaded.wait();
                });
            all_signed.wait();
            plugin.shutdown();
            plugin.init();
            sign();
        }
        unloaded.count_down();
    }
}

TEST(OpenSSLLifeCycle, ShutdownMayComeAfterOpenSSLsExitHandler)
{
    const auto exit_late = [] {
        host::LoadedPlugin plugin;
        plugin.init();
        Call("QV_CipherEncrypt", Parameters("rc4", "00", "01"));
        OPENSSL_cleanup();
        plugin.shutdown();
        std::_Exit(0);
    };
    EXPECT_EXIT(exit_late(), testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace quilvane::test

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
    for (const auto& [function, first] :
         {std::pair{"QV_CipherDecrypt", "nonsense"}, {"QV_SignatureGenerateRSA", ""}, {"QV_SignatureVerifyRSA", ""}}) {
        EXPECT_THAT(call(function, first, "00", "00"), Not(Succeeds())) << function;
        EXPECT_EQ(ERR_peek_error(), 0) << function;
    }
    EXPECT_FALSE(OSSL_PROVIDER_available(nullptr, "legacy"));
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

/*
 * Signs and verifies with the plug-in and compares the outcome with what the openssl command makes
 * of the same key and data. The fixture creates fresh RSA and EC keys for a test and derives the
 * public key and a reference signature from them. RSA signatures of this kind are the same at each
 * run, so they can be compared byte for byte, while the EC key is used for verifying only.
 * Failures are told apart by code, and a signature that does not fit is an answer of 0 rather than
 * an error.
 */
#include "Support/PluginTest.h"

namespace quilvane::test {
namespace {

class Signatures : public PluginTest {
protected:
    /// The private key, as a command rewrites it.
    std::string converted(const std::string& command) const
    {
        // Once a provider is named, OpenSSL no longer loads the default one by itself, so both are
        // given. The legacy one is needed for the old DES encryption of keys.
        return OutputOf("openssl " + command + " -provider default -provider legacy", private_key);
    }
    std::string signed_by_openssl(const std::string& digest, const std::string& key) const
    {
        // The key goes through a file because standard input carries the data to sign.
        return OutputOf("openssl dgst -" + digest + " -sign " + ShellQuoted(scratch.write("key", key)), data);
    }
    // Without -w0 the output would be wrapped into lines and differ from the function's text.
    static std::string base64(std::string_view bytes) { return OutputOf("base64 -w0", bytes); }

    // Members are initialised in the order they are declared. The ones below read data and
    // private_key, so these two have to stay first. The umlauts and the final return make a
    // signature differ if the text's bytes were changed on the way.
    const std::string data = "Grüße\r";
    const std::string private_key = OutputOf("openssl genrsa 1024");
    const std::string public_key = converted("rsa -pubout");
    const std::string signature = signed_by_openssl("sha256", private_key);
    const std::string ec_key = OutputOf("openssl ecparam -name prime256v1 -genkey -noout");
};

TEST_F(Signatures, AgreeWithOpenSSLForEachDigestName)
{
    // An empty digest name means SHA-256, and the case of a name and the prefix "RSA-" make no
    // difference.
    for (const auto& [name, digest] :
         {std::pair{"", "sha256"}, {"sha1", "sha1"}, {"RSA-SHA512", "sha512"}, {"MD5", "md5"}}) {
        const auto expected = base64(signed_by_openssl(digest, private_key));
        EXPECT_EQ(call("QV_SignatureGenerateRSA", data, private_key, "", name).text(), expected) << name;
        EXPECT_EQ(call("QV_SignatureVerifyRSA", data, public_key, expected, name).number(), 1) << name;
    }
}

TEST_F(Signatures, TakeAndGiveContainers)
{
    // With a file name as fifth argument the result is a container of the raw signature bytes, not
    // Base64 text, and verifying takes that container as it is.
    const auto file = FileContainer("data", data);
    EXPECT_THAT(call("QV_SignatureGenerateRSA", file, private_key, "", "", "data.sig"),
                HoldsFile("data.sig", signature));
    EXPECT_EQ(call("QV_SignatureVerifyRSA", file, public_key, FileContainer("data.sig", signature)).number(), 1);

    const Container damaged{{"FNAM", "data"}, {"ZLIB", "not compressed"}};
    EXPECT_THAT(call("QV_SignatureGenerateRSA", damaged, private_key), AllOf(FailsWith(-3), HasNoResult()));
}

TEST_F(Signatures, ReadEveryKeyFormWithAnyLineEnds)
{
    // The three commands leave line feeds, turn them into returns, or put a return before each.
    for (const std::string line_ends : {"cat", "tr '\\n' '\\r'", "sed 's/$/\\r/'"}) {
        // These are all forms of one key, so the signature must be the same. The password is also
        // passed with the unencrypted forms, where it must do no harm.
        for (const auto* form : {"pkey", "rsa -traditional", "rsa -traditional -aes128", "rsa -traditional -des",
                                 "pkcs8 -topk8", "pkcs8 -topk8 -v1 PBE-MD5-DES"}) {
            const auto key = OutputOf(line_ends, converted(form + std::string(" -passout pass:sécret")));
            EXPECT_EQ(call("QV_SignatureGenerateRSA", data, key, "sécret").text(), base64(signature)) << form;
        }
        for (const auto* form : {"rsa -pubout", "rsa -RSAPublicKey_out"}) {
            const auto key = OutputOf(line_ends, converted(form));
            EXPECT_EQ(call("QV_SignatureVerifyRSA", data, key, base64(signature)).number(), 1) << form;
        }
    }
    EXPECT_EQ(call("QV_SignatureVerifyRSA", data, OutputOf("openssl pkey -pubout", ec_key),
                   base64(signed_by_openssl("sha256", ec_key)))
                  .number(),
              1);
}

TEST_F(Signatures, AMismatchIsZeroAndNoError)
{
    const auto right = base64(signature);
    // The rows differ from a right call in one thing each: data, RSA key, kind of key, an empty
    // signature and the digest.
    const std::array<std::string, 4> cases[] = {
        {"other data", public_key, right, ""},
        {data, OutputOf("openssl genrsa 1024 | openssl rsa -pubout"), right, ""},
        {data, OutputOf("openssl pkey -pubout", ec_key), right, ""},
        {data, public_key, "", ""},
        {data, public_key, right, "sha1"},
    };
    for (const auto& [text, key, claimed, digest] : cases)
        EXPECT_EQ(call("QV_SignatureVerifyRSA", text, key, claimed, digest).number(), 0);
}

TEST_F(Signatures, NameWhatIsWrong)
{
    const auto locked = converted("pkcs8 -topk8 -passout pass:secret");
    // The key is judged before the digest, so two wrong arguments in the first row give 17001 and
    // not 17007. The name shake128 is known but cannot be used for this signature, hence a code of
    // its own.
    const std::tuple<std::string, std::string, std::string, int> cases[] = {
        {"", "", "nonsense", 17001},
        {public_key, "", "", 17001},
        {ec_key, "", "", 17001},
        {locked, "wrong", "", 17001},
        {locked, "", "", 17001},
        {locked, std::string(5000, 'x'), "", 17001},
        {private_key, "", "nonsense", 17007},
        {private_key, "", "shake128", 17004},
    };
    for (const auto& [key, password, digest, error] : cases)
        EXPECT_THAT(call("QV_SignatureGenerateRSA", data, key, password, digest),
                    AllOf(FailsWith(error), HasNoResult()));

    // Verifying wants a public key, so private keys are refused as well, locked or not.
    for (const auto& key : {std::string("no key"), private_key, converted("rsa -traditional"), locked})
        EXPECT_THAT(call("QV_SignatureVerifyRSA", data, key, ""), AllOf(FailsWith(17002), HasNoResult())) << key;
    EXPECT_THAT(call("QV_SignatureVerifyRSA", data, public_key, "", "nonsense"), FailsWith(17007));
    EXPECT_THAT(call("QV_SignatureVerifyRSA", data, public_key, "*"), FailsWith(-1));
}

// Without a terminal the library would prompt on standard error.
TEST_F(Signatures, AProtectedKeyNeverPrompts)
{
    for (const std::string form : {"pkcs8 -topk8", "rsa -traditional -aes128"}) {
        // The quotes make the key a text literal in the calculation that the host program
        // evaluates.
        const auto key = '"' + converted(form + " -passout pass:secret") + '"';
        // setsid starts the program in a session without a terminal, and --wait holds the command
        // until it ends. No password is passed, so a library left to itself would ask for one.
        const auto run =
            RunCommand("setsid --wait " + HostProgram() + " --json " +
                       ShellQuoted("QV_SignatureGenerateRSA ( 1 ; " + key + " ) & QV_SignatureVerifyRSA ( 1 ; " + key +
                                   " ; 11 ) & QV_GetLastError"));
        EXPECT_THAT(run.out, testing::HasSubstr("17002"));
        EXPECT_EQ(run.err, "");
    }
}

} // namespace
} // namespace quilvane::test

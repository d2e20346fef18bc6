#include "Core/QVError.h"
#include "Crypto/QVBio.h"
#include "Crypto/QVX509.h"
#include "Support/Machine.h"

#include <gmock/gmock.h>
#include <openssl/err.h>
#include <openssl/rsa.h>

namespace quilvane::test {
namespace {

using testing::AllOf;
using testing::HasSubstr;
using testing::StartsWith;

class Certificate : public testing::Test {
protected:
    Certificate()
    {
        InitialiseOpenSSL();
        key.reset(EVP_PKEY_Q_keygen(QVOpenSSLScope().context(), nullptr, "RSA", std::size_t{1024}));
    }
    ~Certificate() override
    {
        key.reset();
        CleanupOpenSSL();
    }

    Key key;
};

TEST_F(Certificate, IsSelfSignedForFiveYearsWithItsEntriesInOrder)
{
    const auto before = std::time(nullptr);
    QVX509 certificate;
    const auto after = std::time(nullptr);
    for (const auto& [field, value] : {std::pair{"O", "Müller"}, {"OU", ""}, {"", "x"}, {"C", "AU"}, {"CN", "a.test"}})
        certificate.add_name_entry(field, value);
    certificate.set_private_key(key.get());
    const auto pem = certificate.generate();

    EXPECT_EQ(OutputOf("openssl x509 -noout -serial -subject -issuer -nameopt utf8,sep_comma_plus", pem),
              "serial=01\nsubject=O=Müller,C=AU,CN=a.test\nissuer=O=Müller,C=AU,CN=a.test\n");
    EXPECT_THAT(OutputOf("openssl x509 -noout -text", pem),
                AllOf(HasSubstr("Version: 1 "), HasSubstr("sha1WithRSAEncryption")));

    const auto seconds = [&](const std::string& option) {
        return std::stol(OutputOf("date +%s -d \"$(openssl x509 -noout " + option + " | cut -d= -f2)\"", pem));
    };
    EXPECT_THAT(seconds("-startdate"), AllOf(testing::Ge(before), testing::Le(after)));
    EXPECT_EQ(seconds("-enddate") - seconds("-startdate"), 157'680'000);

    const ScratchFolder scratch;
    scratch.write("self.pem", pem);
    EXPECT_EQ(scratch.run("openssl verify -check_ss_sig -auth_level 0 -CAfile self.pem self.pem"), "self.pem: OK\n");
}

TEST_F(Certificate, NeedsNoSubjectAndMatchesTheExtractedKey)
{
    QVX509 certificate;
    certificate.set_private_key(key.get());
    QVBio bio;
    const auto private_key = bio.extract(key.get());
    EXPECT_EQ(bio.extract(), "");
    EXPECT_THAT(private_key, StartsWith("-----BEGIN PRIVATE KEY-----\n"));
    EXPECT_EQ(OutputOf("openssl pkey -pubout", private_key),
              OutputOf("openssl x509 -noout -pubkey", certificate.generate()));
}

TEST_F(Certificate, ReportsTheLibrarysOwnErrorAndNeverZero)
{
    QVX509 certificate;
    ERR_raise(ERR_LIB_USER, 77); // Left behind by someone else on this thread.
    EXPECT_EQ(Attempt([&] { certificate.add_name_entry("C", "AUS"); }), ASN1_R_STRING_TOO_LONG);
    EXPECT_EQ(Attempt([&] { certificate.add_name_entry("nonsense", "x"); }), OBJ_R_UNKNOWN_OBJECT_NAME);
    EXPECT_EQ(Attempt([&] { certificate.generate(); }), -1);
    EXPECT_EQ(ERR_peek_error(), 0);
}

} // namespace
} // namespace quilvane::test

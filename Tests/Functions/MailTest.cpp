// What mail leaves in the process and on the disk. The mails themselves are tested in Network/test_mail.py.

#include "Support/PluginTest.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace quilvane::test {
namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::MatchesRegex;

class Mail : public PluginTest {
protected:
    // Takes the host's details so that a derived fixture can run the same tests as another
    // application.
    explicit Mail(host::HostDetails details = {}) : PluginTest(details) {}

    static Outcome attach(const std::string& name)
    {
        return call("QV_SMTPAddAttachment", FileContainer(name, "content"));
    }

    // Both members are built from the scratch folder of the base class, which exists before them.
    const EnvironmentVariable temporary{"TMPDIR", scratch.path()};
    const std::string folder = scratch / "Quilvane/SMTP_Attachments";
};

class MailOnServer : public Mail {
protected:
    MailOnServer() : Mail({.application = host::kServerApplication}) {}
};

TEST_F(Mail, KeepsAContainerInAPrivateFolderWhateverItsName)
{
    // Three levels up from a container's own subfolder is the scratch folder, so the relative name
    // below would lead to this very file if it were used as it stands.
    const auto outside = scratch.write("x", "mine");
    for (const auto& name : {"../../../x"s, outside}) {
        ASSERT_THAT(attach(name), AllOf(Succeeds(), HasNoResult()));
        const auto written = ListFolder(folder);
        // Of the whole name only its last part is left, inside a subfolder whose own name the test
        // leaves open.
        ASSERT_THAT(written, ElementsAre(testing::_, MatchesRegex("[^/]+/x")));
        EXPECT_EQ(fs::status(folder + '/' + written[0]).permissions(), fs::perms::owner_all);

        // A call without a container drops the attachments added so far along with their copies.
        EXPECT_THAT(call("QV_SMTPAddAttachment"), Succeeds());
        EXPECT_THAT(ListFolder(folder), IsEmpty());
        EXPECT_EQ(ReadFile(outside), "mine");
    }
}

TEST_F(Mail, TellsOfAContainerThatCannotBeAttached)
{
    // The container has a name but no content.
    EXPECT_THAT(call("QV_SMTPAddAttachment", Container{{"FNAM", "a.txt"}}), FailsWith(10));
    EXPECT_THAT(attach(".."), FailsWith(EISDIR));
    {
        // The content has 7 bytes, so writing the copy fails after the third.
        const FileSizeLimit full_disk(3);
        EXPECT_THAT(attach("a.txt"), FailsWith(EFBIG));
    }
    EXPECT_THAT(call("QV_SMTPAddAttachment"), Succeeds());
    EXPECT_THAT(ListFolder(folder), IsEmpty());
}

TEST_F(MailOnServer, AvoidsAnAttachmentFolderThatOthersControl)
{
    // Others may write to the first folder, nobody may write to the second, and the third is a
    // link. The user who attaches owns none of them.
    for (const auto preparation : {"mkdir -m 777 Quilvane", "mkdir -m 555 Quilvane", "mkdir Q && ln -s Q Quilvane"}) {
        scratch.run("rm -rf Q* && "s + preparation);
        const auto before = ListFolder(scratch.path());
        // Must come after the preparation, which needs the rights that are given up here until the
        // end of the round.
        const UnprivilegedUser user;
        ASSERT_THAT(attach("a.txt"), Succeeds()) << preparation;
        EXPECT_EQ(scratch.run("cat Quilvane-*/a.txt"), "content");
        EXPECT_THAT(call("QV_SMTPAddAttachment"), Succeeds());
        // The folder used instead has to disappear along with the copy in it.
        EXPECT_EQ(ListFolder(scratch.path()), before);
    }
}

TEST_F(MailOnServer, TellsOfATemporaryFolderThatIsMissing)
{
    const EnvironmentVariable missing("TMPDIR", scratch / "missing");
    EXPECT_THAT(attach("a.txt"), FailsWith(ENOENT));
}

TEST_F(MailOnServer, DeletesItsCopiesWhenAThreadEndsAfterShutdown)
{
    OnNewThread([&] {
        EXPECT_THAT(attach("a.txt"), Succeeds());
        EXPECT_THAT(ListFolder(folder), Not(IsEmpty()));
        // The shutdown comes while this thread still holds a copy, which is then deleted as the
        // thread ends.
        plugin.shutdown();
    });
    EXPECT_THAT(ListFolder(folder), IsEmpty());
}

TEST_F(Mail, LeavesTheHostsRandomGeneratorAlone)
{
    std::srand(1);
    // Notes the first number after the seed and seeds again, so that a single draw or a new seed
    // within the mail functions would show in the last comparison.
    const int expected = std::rand();
    std::srand(1);
    call("QV_SMTPServer", "127.0.0.1", 1);
    EXPECT_THAT(call("QV_SMTPSend", "a@example.org", "b@example.org", "", "text", "", "", "", "html"), FailsWith(7));
    EXPECT_EQ(std::rand(), expected);
}

} // namespace
} // namespace quilvane::test

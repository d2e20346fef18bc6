/*
 * Sets up the folder, the sample files and the loopback servers that the examples need, and runs
 * examples there. The constructor starts the servers, reads their addresses, makes the samples and
 * only then enters the folder, because examples use relative names. session() gives each user
 * number its own folder, variables and encoding, so that users can work side by side, and
 * expect_right() runs one example in such a session. The tests compare results of leftovers() to
 * find files and descriptors that were not released.
 */
#include "Whole/Workplace.h"

#include "StandIn/Evaluator.h"

#include <fstream>

namespace quilvane::test {

namespace fs = std::filesystem;

namespace {

// Gives all the text of a document without its tags, so <a><b>t0</b></a> becomes t0.
constexpr auto kStylesheet = R"(<stylesheet version="1.0" xmlns="http://www.w3.org/1999/XSL/Transform">
    <output method="text"/><template match="/"><value-of select="."/></template></stylesheet>)";

// An element declared without a type accepts any attributes and children, so the example's <b
// c='1'> inside a is valid.
constexpr auto kSchema = R"(<schema xmlns="http://www.w3.org/2001/XMLSchema"><element name="a"/></schema>)";

/// qpdf supplies the table of offsets.
constexpr auto kPage = R"(%PDF-1.4
1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj
2 0 obj << /Type /Pages /Kids [ 3 0 R ] /Count 1 >> endobj
3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [ 0 0 100 100 ] /Resources << >> >> endobj
trailer << /Root 1 0 R /Size 4 >>
)";

/// The servers run until their standard input closes.
FILE* StartServers(const ScratchFolder& scratch)
{
    // Opening a named pipe waits for the other side. The constructor can thus read the addresses
    // without polling for the moment when the servers are ready.
    scratch.run("mkfifo addresses && mkdir -m 777 temporary");
    // With exec, Python replaces the shell, so pclose waits for the servers themselves. -B keeps
    // Python from writing bytecode next to the script.
    const auto command = "cd " + ShellQuoted(scratch.path()) + " && exec /usr/bin/python3 -B " +
                         ShellQuoted(QUILVANE_TESTS_FOLDER "/Whole/loopback.py") + " >addresses 2>servers.log";
    // The e closes this end of the pipe in programs started later. If one of them inherited it,
    // the servers' standard input would stay open and pclose would wait for them.
    return popen(command.c_str(), "we");
}

} // namespace

// Both members are built from scratch_, which therefore has to be constructed before them.
Workplace::Workplace() : servers_(StartServers(scratch_), pclose), temporary_folder_("TMPDIR", scratch_ / "temporary")
{
    std::ifstream announcements(scratch_ / "addresses");
    // Each line is an assignment that session() evaluates, and an empty line ends the list. The
    // servers keep running, so waiting for the end of the stream would hang. If they fail at once,
    // the stream just ends and the list stays empty.
    for (std::string line; std::getline(announcements, line) && !line.empty();)
        addresses_.push_back(line);
    if (addresses_.empty())
        throw std::runtime_error("the servers did not start: " + ReadFile(scratch_ / "servers.log"));

    scratch_.write("text.xsl", kStylesheet);
    scratch_.write("a.xsd", kSchema);
    // The length is given because the text contains NUL bytes. It is "a" and U+0001 in big-endian
    // UTF-16, and XML does not allow the second character.
    scratch_.write("wide.xml", std::string_view("\0a\0\1", 4));
    scratch_.write("page", kPage);
    // A binary grey image with one byte for each of its 64 by 32 pixels. The JPEG example halves
    // it to 32 by 16 and then fits it into 16 by 16, which gives the expected 16 and 8.
    scratch_.write("pixels", "P5 64 32 255\n" + std::string(64 * 32, 'x'));
    // qpdf warns when it rebuilds the table of offsets, and without --warning-exit-0 its exit
    // status would stop the chain of commands.
    scratch_.run(
        "qpdf --warning-exit-0 page page.pdf && cjpeg pixels > photo.jpg && openssl genrsa 1024 > private.pem &&"
        "openssl rsa -pubout < private.pem > public.pem && rm addresses && chmod a+r *");
    // Comes last, so that a constructor that throws has not moved the process to another folder.
    fs::current_path(scratch_.path());
}

// The body runs before the members are destroyed, so the process has left the scratch folder by
// the time scratch_ goes.
Workplace::~Workplace()
{
    fs::current_path(former_folder_);
}

// Can be called repeatedly for the same user, as create_directory accepts a folder that exists.
// Odd users write two bytes per character: the text file example has 5 characters and one match,
// so it ends in 51 for user 0 and in 101 for user 1. The number differs too, so that users install
// their script steps under separate numbers.
host::Session Workplace::session(int user) const
{
    host::Session session;
    const auto name = "t" + std::to_string(user);
    fs::create_directory(name);
    const bool wide = user % 2 == 1;
    session.variables = {{"me", ToValue(name)},
                         {"number", ToValue(100 + user)},
                         {"encoding", ToValue(wide ? "UTF-16LE" : "ISO-8859-1")},
                         {"character_size", ToValue(wide ? 2 : 1)}};
    for (const auto& assignment : addresses_)
        host::EvaluateOrAssign(assignment, session);
    return session;
}

// Checks the code of every function called and not just the final value, so an error in an early
// step is reported with that function's name. The expected calculation runs last and in the same
// session, since it may use variables that the steps have set. Comparing as text lets the number 2
// equal the text "2".
void Workplace::expect_right(const Example& example, int user) const
{
    SCOPED_TRACE(example.name);
    auto own = session(user);
    own.on_answer = [](const host::Answer& answer) {
        EXPECT_EQ(answer.code, 0) << answer.name << ": " << Call("QV_GetLastError", Parameters()).number();
    };
    host::Value last;
    for (const auto& calculation : example.calculations)
        last = host::EvaluateOrAssign(calculation, own);
    EXPECT_EQ(last.text.utf8(), host::Evaluate(example.expected, own).text.utf8());
}

// Only the two folders themselves are dropped, by their exact names, so files inside them are
// still listed. Descriptors appear as the targets of their links. The one that reads the listing
// is among them every time, so it does not disturb a comparison.
std::vector<std::string> Workplace::leftovers() const
{
    auto found = ListFolder(scratch_ / "temporary");
    std::erase_if(found, [](const auto& name) { return name == "Quilvane" || name == "Quilvane/SMTP_Attachments"; });
    for (const auto& descriptor : fs::directory_iterator("/proc/self/fd"))
        found.push_back(fs::read_symlink(descriptor));
    return found;
}

} // namespace quilvane::test

#include "StandIn/Faults.h"
#include "StandIn/Registry.h"
#include "Support/PluginTest.h"

#include <sstream>

namespace quilvane::test {
namespace {

using testing::HasSubstr;
using testing::IsEmpty;

std::vector<short> RegisteredIDs()
{
    std::vector<short> ids;
    for (const auto& function : host::Functions())
        ids.push_back(function.id);
    return ids;
}

TEST(Library, ExportsOnlyItsEntryPoint)
{
    const auto file = ShellQuoted(host::LoadedPlugin::file().native());
    // The whole output is compared, so one more exported symbol fails the test.
    EXPECT_EQ(OutputOf("nm --dynamic --defined-only --format=just-symbols " + file), "FMExternCallProc\n");
    // The C locale keeps readelf from translating the word soname.
    EXPECT_THAT(OutputOf("LC_ALL=C readelf --dynamic " + file),
                AllOf(HasSubstr("soname: [Quilvane_Plugin_4.1.4]"), HasSubstr("[libFMWrapper.so]")));
}

// Databases rely on every column of functions.txt: ID, least and most parameters, visibility and prototype.
TEST(EntryPoint, RegistersThePublishedFunctionsOnEveryExtensionVersion)
{
    const auto published = ReadFile(QUILVANE_TESTS_FOLDER "/Plugin/functions.txt");
    // Below version 57 the script step functions are still registered, but hidden. Their lines are
    // altered here, and all others must stay the same.
    const auto without_steps = OutputOf("sed -E '/QV_ScriptStep/s/shown/hidden/'", published);
    for (const int version : {55, 56, 57}) {
        host::LoadedPlugin plugin;
        EXPECT_EQ(plugin.init({.extension_version = static_cast<std::int16_t>(version)}), 62);
        std::ostringstream registered;
        for (const auto& function : host::Functions()) {
            const auto visibility = function.flags == 0xFF00 ? "shown" : function.flags == 0 ? "hidden" : "?";
            registered << function.id << ' ' << function.minimum << ' ' << function.maximum << ' ' << visibility << ' '
                       << function.prototype << '\n';
            EXPECT_EQ(function.plugin, "TdQV");
            // A prototype without parameters may have no space; find then gives npos, and substr
            // returns the whole text.
            EXPECT_EQ(function.name, function.prototype.substr(0, function.prototype.find(' ')));
            // The host gets a description from version 56 on; before that there must be none, not
            // an empty one.
            EXPECT_EQ(function.description, version < 56 ? std::nullopt : std::optional(function.prototype));
        }
        EXPECT_EQ(registered.str(), version < 57 ? without_steps : published) << version;
    }
}

TEST(EntryPoint, UnregistersWhatTheHostAcceptedInOrder)
{
    host::LoadedPlugin plugin;
    host::RefuseRegistration(103);
    EXPECT_EQ(plugin.init(), 62);
    const auto accepted = RegisteredIDs();
    // A refused function does not fail the init: 103 is missing, yet a later one such as 4002 is
    // there.
    EXPECT_THAT(accepted, AllOf(Not(testing::Contains(103)), testing::Contains(4002)));

    plugin.shutdown();
    EXPECT_EQ(host::Unregistrations(), accepted);
    EXPECT_THAT(RegisteredIDs(), IsEmpty());
}

TEST(EntryPoint, AFailureToUnregisterOneFunctionDoesNotStopTheOthers)
{
    host::LoadedPlugin plugin;
    plugin.init();
    // Made after init, so that the first call it counts belongs to shutdown. Only 102 remains, as
    // the function whose removal failed.
    const host::FailingCall failure(1, fmx::ErrorSlot::kFailure);
    plugin.shutdown();
    EXPECT_EQ(RegisteredIDs(), std::vector<short>{102});
}

TEST(EntryPoint, AnInitThatFailsLeavesNothingRegistered)
{
    host::LoadedPlugin plugin;
    // Each round fails a later call of init, which must then take back whatever it had registered.
    // The same plug-in is used throughout, so the init after the loop also shows that earlier
    // failures do not prevent a success.
    for (int n = 1; n <= 20; ++n) {
        const host::FailingCall failure(n, fmx::ErrorSlot::kOutOfMemory);
        EXPECT_EQ(plugin.init(), -1) << n;
        EXPECT_THAT(RegisteredIDs(), IsEmpty()) << n;
    }
    EXPECT_EQ(plugin.init(), 62);
}

TEST(EntryPoint, IgnoresOtherCallsAndAShutdownWithoutInit)
{
    host::LoadedPlugin plugin;
    // The 77 goes in as the result and must come back unchanged.
    for (const int kind : {1, 2, 3, 4, 5, 6, 8, 255})
        EXPECT_EQ(plugin.send(static_cast<std::uint8_t>(kind), 0, 0, 77), 77) << kind;
    EXPECT_THAT(RegisteredIDs(), IsEmpty());
}

TEST(EntryPoint, AnswersStringsWithinTheHostsBuffer)
{
    const std::tuple<std::uint8_t, std::size_t, std::u16string> cases[] = {
        {1, 100, u"TdQV1nnYYnn"},
        {131, 100, u"TdQV1nnYYnn"},
        {128, 100, u"Quilvane"},
        {129, 100, u"Version: 4.1.4\n\nThis plug-in provides additional functionality for Quilvane from Tandry."},
        {124, 100, u"QV_OpenURL ( url )"},
        {130, 100, u""},
        {132, 9, u"https://"},
        {128, 5, u"Quil"},
        {128, 1, u"#"},
    };
    host::LoadedPlugin plugin;
    for (const auto& [id, capacity, expected] : cases) {
        // The filler exposes a missing null, since the comparison would run on into it.
        std::u16string buffer(capacity, u'#');
        plugin.get_string(id, buffer);
        EXPECT_EQ(buffer.c_str(), expected) << int{id};
    }
    // Zero stands in the buffer's place here, so the call has only to return.
    plugin.send(kExternCallGetString, 128, 100, 0);
}

} // namespace
} // namespace quilvane::test

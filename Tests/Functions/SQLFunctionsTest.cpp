#include "StandIn/Faults.h"
#include "StandIn/Session.h"
#include "Support/PluginTest.h"

namespace quilvane::test {
namespace {

class SQL : public PluginTest {
protected:
    static Outcome sql(const auto&... arguments) { return call("QV_FileMakerSQL", arguments...); }
    static std::string tables() { return sql("SELECT name FROM sqlite_master ORDER BY name").text(); }
    static double ddl_error() { return call("QV_GetLastDDLError").number(); }
};

constexpr int kSQLError = 1;

TEST_F(SQL, PassesSeparatorsAndTheDatabaseName)
{
    const auto query = "SELECT 1, 'é' UNION SELECT 2, 'b'";
    EXPECT_EQ(sql(query, "", "¶x", "Sales").text(), "1é¶2b");
    EXPECT_EQ(host::CurrentSession().database_name, "Sales");
    EXPECT_EQ(sql(query, ",;").text(), "1,é\r2,b");
    EXPECT_EQ(host::CurrentSession().database_name, "");
    EXPECT_EQ(sql(query).text(), "1\té\r2\tb");
    EXPECT_THAT(sql("SELECT * FROM missing"), AllOf(FailsWith(kSQLError), Not(HasNoResult())));
}

TEST_F(SQL, SchemaChangesWaitInOrderForASafeIdleCall)
{
    // The leading blank makes this one run directly, so at_once exists before any safe idle call.
    // The statements below wait, whatever the case of their keyword.
    EXPECT_EQ(sql(" CREATE TABLE at_once ( x )").text(), "");
    EXPECT_EQ(sql("create table a ( x )").text(), "");
    // The queue is shared by the threads: the rename works just because it runs after the create
    // above.
    OnNewThread([] { sql("Alter TABLE a RENAME TO b"); });
    sql("DROP TABLE at_once", "", "", "Sales");
    plugin.idle(kIdleUnsafe);
    EXPECT_EQ(tables(), "at_once");

    plugin.idle();
    EXPECT_EQ(host::CurrentSession().database_name, "Sales");
    EXPECT_EQ(ddl_error(), 0);
    plugin.idle();
    EXPECT_EQ(ddl_error(), 0);
    EXPECT_EQ(tables(), "b");
}

TEST_F(SQL, TheFirstFailedSchemaChangeIsReportedAndStopsNoOther)
{
    sql("DROP TABLE missing");
    sql("CREATE TABLE a ( x )");
    plugin.idle();
    plugin.idle();
    EXPECT_EQ(ddl_error(), kSQLError);

    for (const auto statement : {"CREATE TABLE lost ( x )", "DROP TABLE missing", "CREATE TABLE b ( x )"})
        sql(statement);
    // This makes "lost" fail with 7. The later failure of the DROP does not replace that code, and
    // b is still created.
    const host::FailingCall failure(1, fmx::ErrorSlot::kOutOfMemory);
    plugin.idle();
    EXPECT_EQ(ddl_error(), 7);
    EXPECT_EQ(tables(), "a\rb");
}

} // namespace
} // namespace quilvane::test

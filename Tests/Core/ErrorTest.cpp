#include "Core/QVError.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <functional>

namespace quilvane {
namespace {

using boost::filesystem::filesystem_error;

TEST(Guarded, RecordsTheFirstFailureOfACall)
{
    const std::tuple<const char*, std::function<void()>, short> cases[] = {
        {"success", [] {}, 0},
        {"own code", [] { throw QVPlugin_Exception(2); }, 2},
        {"named type", [] { boost::filesystem::file_size("/no/such/file"); }, ENOENT},
        {"memory", [] { throw std::bad_alloc(); }, 7},
        {"standard exception", [] { throw std::out_of_range(""); }, -1},
        {"foreign exception", [] { throw 1; }, -1},
        {"failure with the code 0", [] { throw QVPlugin_Exception(0x10000); }, -1},
        {"recorded, then thrown", [] { RecordError(10), throw QVPlugin_Exception(10100); }, 10},
        {"recorded, then a success", [] { RecordError(10), RecordError(0); }, 10},
        {"recorded, then stopped", [] { RecordError(-3), StopIfErrorRecorded(), RecordError(1); }, -3},
    };
    for (const auto& [name, work, error] : cases) {
        g_last_error = g_last_ddl_error = 99;
        EXPECT_EQ(Guarded<filesystem_error>(work), error == 0 ? 0 : -1) << name;
        EXPECT_EQ(g_last_error, error) << name;
        EXPECT_EQ(g_last_ddl_error, 0) << name;
    }
}

} // namespace
} // namespace quilvane

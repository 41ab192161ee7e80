// A failed check on a transfer's status names the status, not its bytes.
#include <gtest/gtest.h>

#include "platform/hid_host.h"

namespace korvex {
namespace {

TEST(HidStatusPrint, FailureMessagesNameTheStatus) {
    const std::pair<HidStatus, const char*> rows[] = {
        {HidStatus::Ok, "Ok"},
        {HidStatus::Timeout, "Timeout"},
        {HidStatus::Disconnected, "Disconnected"},
        {HidStatus::Error, "Error"},
    };
    for (const auto& [status, name] : rows) {
        EXPECT_EQ(::testing::PrintToString(status), name);
    }
}

}  // namespace
}  // namespace korvex

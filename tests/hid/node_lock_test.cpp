// The node lock keeps no descriptor it does not hold the lock with: the
// window asks again every 500 ms while another program holds the shifter, and
// a descriptor lost on each refusal would run the process out of them.
#include "hidraw/node_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_folder.h"

namespace korvex::hid {
namespace {

std::size_t OpenDescriptors() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/fd")) {
        ++n;
    }
    return n;
}

TEST(NodeLock, ARefusedLockKeepsNoDescriptor) {
    const testing::TempFolder temp;
    const std::string node = (temp / "hidraw9").string();
    { std::ofstream create(node); }
    // Another open holds the node's lock, as another program would.
    const int holder = ::open(node.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);

    struct Case {
        const char* what;
        std::string path;
        bool inUse;
    };
    const Case cases[] = {
        {"held by another open", node, true},
        {"no such node", (temp / "hidraw10").string(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t before = OpenDescriptors();
        for (int i = 0; i < 100; ++i) {
            NodeLock::Refusal refused;
            ASSERT_EQ(NodeLock::Take(c.path, refused), nullptr);
            EXPECT_EQ(refused.inUse, c.inUse);
            EXPECT_NE(refused.message.find(c.path), std::string::npos) << refused.message;
        }
        EXPECT_EQ(OpenDescriptors(), before);
    }

    // Once free, the lock is taken, and given back with its descriptor.
    ::close(holder);
    const std::size_t before = OpenDescriptors();
    {
        NodeLock::Refusal refused;
        const auto lock = NodeLock::Take(node, refused);
        ASSERT_NE(lock, nullptr) << refused.message;
        NodeLock::Refusal second;
        EXPECT_EQ(NodeLock::Take(node, second), nullptr);
        EXPECT_TRUE(second.inUse);
    }
    EXPECT_EQ(OpenDescriptors(), before);
}

}  // namespace
}  // namespace korvex::hid

#pragma once
// Runs a piece of a test as another user (nobody, 65534): root passes every
// permission check, so a refusal is seen only so. Credentials on Linux
// belong to a thread, and the raw system calls change only this one's; the
// thread is joined before this returns. The testbed must be open to
// everyone (Testbed::OpenToEveryone).
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <thread>

namespace korvex::testing {

template <class Fn>
void AsOtherUser(Fn fn) {
    std::thread asUser([&] {
        ASSERT_EQ(::syscall(SYS_setresgid, 65534, 65534, -1), 0);
        ASSERT_EQ(::syscall(SYS_setresuid, 65534, 65534, -1), 0);
        fn();
    });
    asUser.join();
}

}  // namespace korvex::testing

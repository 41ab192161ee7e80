#pragma once
// Running a piece of work that must end, in a child process, so that a loop
// that never ends fails its test at once instead of holding the suite until
// ctest's time-out. The deadline only turns a hang into a failure: it is far
// above what the work takes on any machine and times nothing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace korvex::testing {

template <class Work>
::testing::AssertionResult EndsWithin(std::chrono::seconds deadline, Work work) {
    const pid_t child = ::fork();
    if (child < 0) return ::testing::AssertionFailure() << "cannot fork";
    if (child == 0) {
        work();
        ::_exit(0);  // no test runner's exit handlers in the child
    }
    const auto end = std::chrono::steady_clock::now() + deadline;
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return ::testing::AssertionFailure()
                   << "the work had not ended after " << deadline.count() << " s";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return ::testing::AssertionFailure()
               << "the work did not end normally (status " << status << ")";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace korvex::testing

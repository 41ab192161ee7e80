#pragma once
// Running a piece of work that must end, in a child process, so that a loop
// that never ends fails its test at once instead of holding the suite until
// ctest's time-out. The deadline only turns a hang into a failure: it is far
// above what the work takes on any machine and times nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#if defined(_WIN32)
#include <cstdio>
#include <cstdlib>
#include <future>
#else
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace korvex::testing {

#if defined(_WIN32)
// No fork on Windows: the work runs on a thread of its own, and work that
// has not ended by the deadline ends the whole test program, failing.
template <class Work>
::testing::AssertionResult EndsWithin(std::chrono::seconds deadline, Work work) {
    std::packaged_task<void()> task(work);
    std::future<void> done = task.get_future();
    std::thread(std::move(task)).detach();
    if (done.wait_for(deadline) != std::future_status::ready) {
        std::fprintf(stderr, "the work had not ended after %lld s\n",
                     static_cast<long long>(deadline.count()));
        std::_Exit(1);
    }
    return ::testing::AssertionSuccess();
}
#else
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
#endif

}  // namespace korvex::testing

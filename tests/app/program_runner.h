#pragma once
// Starting programs as a user would: with this process's environment less
// every variable that tells Qt of a display or a platform, plus what a test
// sets; output into files of the test's own folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace korvex::testing {

struct Outcome {
    int status = -1;  // exit status, or 128 + signal
    std::string out, err;
};

inline std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A program running in the background, killed when the object goes.
class Process {
public:
    // Output to `name`.out and `name`.err in folder; runs in folder; reads
    // input.
    Process(const std::vector<std::string>& argv, const std::map<std::string, std::string>& set,
            const std::filesystem::path& folder, const std::string& name,
            const std::filesystem::path& input = "/dev/null")
        : m_out(folder / (name + ".out")), m_err(folder / (name + ".err")) {
        static const char* const kDisplayVariables[] = {"DISPLAY", "WAYLAND_DISPLAY",
                                                        "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"};
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            const std::string n = entry.substr(0, entry.find('='));
            const bool display =
                std::find(std::begin(kDisplayVariables), std::end(kDisplayVariables), n) !=
                std::end(kDisplayVariables);
            if (!display && !set.count(n)) env.push_back(entry);
        }
        for (const auto& [n, value] : set) env.push_back(n + "=" + value);
        std::vector<std::string> args = argv;
        std::vector<char*> argvp, envp;
        for (auto& a : args) argvp.push_back(a.data());
        argvp.push_back(nullptr);
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);

        const std::string out = m_out.string(), err = m_err.string(), dir = folder.string(),
                          in = input.string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
        posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        // The search path finds programs given by name (weston).
        const int spawned =
            posix_spawnp(&m_pid, argvp[0], &actions, nullptr, argvp.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            ADD_FAILURE() << "cannot start " << argvp[0] << ": " << std::strerror(spawned);
            m_pid = 0;
        }
    }
    ~Process() {
        if (m_pid > 0 && !m_status) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool Started() const { return m_pid > 0; }
    pid_t Pid() const { return m_pid; }
    // Still running after a look now.
    bool Running() { return m_pid > 0 && !Poll(); }
    void Signal(int sig) {
        if (Running()) ::kill(m_pid, sig);
    }
    // The exit status (128 + signal when killed), nullopt when still running
    // after timeout.
    std::optional<int> Wait(std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (m_pid > 0 && !Poll()) {
            if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return m_status;
    }
    std::string Out() const { return Slurp(m_out); }
    std::string Err() const { return Slurp(m_err); }

private:
    bool Poll() {
        if (m_status) return true;
        int wstatus = 0;
        if (::waitpid(m_pid, &wstatus, WNOHANG) != m_pid) return false;
        m_status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
        return true;
    }

    std::filesystem::path m_out, m_err;
    pid_t m_pid = 0;
    std::optional<int> m_status;
};

// Runs the program to its end; one still running after a minute is killed.
inline Outcome Start(const std::vector<std::string>& args,
                     const std::map<std::string, std::string>& set,
                     const std::filesystem::path& folder) {
    std::vector<std::string> argv{KORVEX_TOOL_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    Process p(argv, set, folder, "program");
    Outcome outcome;
    if (!p.Started()) return outcome;
    const auto status = p.Wait(std::chrono::minutes(1));
    if (!status) {
        ADD_FAILURE() << "the program did not end within a minute";
        p.Signal(SIGKILL);
        outcome.status = p.Wait(std::chrono::seconds(10)).value_or(-1);
    } else {
        outcome.status = *status;
    }
    outcome.out = p.Out();
    outcome.err = p.Err();
    return outcome;
}

}  // namespace korvex::testing

#pragma once
// A temporary folder of the test's own, under the test temp directory, with
// a name no other process can get, removed with everything in it when the
// object goes. Tests run in parallel processes must never share a file name.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace korvex::testing {

// A new folder named prefix plus six random letters under base; creating it
// fails when the name is taken, so no two processes get the same one (what
// mkdtemp does, on Windows too). Empty when none could be made.
inline std::filesystem::path MakeUniqueFolder(const std::filesystem::path& base,
                                              const std::string& prefix) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device seed;
    std::mt19937 random(seed());
    std::uniform_int_distribution<int> pick(0, sizeof(kLetters) - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = prefix;
        for (int i = 0; i < 6; ++i) name += kLetters[pick(random)];
        std::error_code ec;
        if (std::filesystem::create_directory(base / name, ec)) return base / name;
        if (ec) break;
    }
    return {};
}

class TempFolder {
public:
    TempFolder() {
        m_path = MakeUniqueFolder(::testing::TempDir(), "korvex-test-");
        if (m_path.empty()) ADD_FAILURE() << "cannot create a temporary folder";
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    // A path inside the folder (nothing is created).
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

}  // namespace korvex::testing

#pragma once
// Command-line actions against simulated shifters under real time, each test
// with a folder of its own for its files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/actions.h"
#include "cli/calibration_file.h"
#include "link/shifter_contract.h"
#include "platform/steady_clock.h"
#include "simulated_shifter/simulated_shifter.h"
#include "support/temp_folder.h"

namespace korvex::cli::testing {

// The first simulated shifter as the backups know it (its folder is
// 729K117B000123), and a calibration file of its product and serial.
inline ShifterRecord SimulatedIdentity() {
    ShifterRecord id;
    id.path = "sim:shifter0";
    id.productId = contract::kProductId;
    id.serial = 117250123;
    return id;
}

inline CalibrationFile SimulatedFile() {
    CalibrationFile f;
    f.productId = contract::kProductId;
    f.serial = 117250123;
    return f;
}

class CliFixture : public ::testing::Test {
protected:
    CliFixture() : host(clock) {
        dir =
            korvex::testing::MakeUniqueFolder(std::filesystem::temp_directory_path(), "korvex-cli-")
                .string();
    }
    ~CliFixture() override {
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }

    std::shared_ptr<sim::SimulatedShifter> Add(sim::ShifterConfig config = {}) {
        auto s = std::make_shared<sim::SimulatedShifter>(config, clock);
        paths.push_back(host.Add(s));
        shifters.push_back(s);
        return s;
    }

    // Runs korvex-tool with these arguments; out and err hold what it wrote.
    int Run(std::vector<std::string> args) {
        args.insert(args.begin(), "korvex-tool");
        out.str({});
        err.str({});
        CliContext context{host, clock, nullptr, out, err, "9.9.9", timeoutMs};
        // Backups go to this test's own folder, never the user's.
        context.dataHome = dir + "/" + dataFolder;
        context.in = in;
        context.utcNow = utcNow;
        return RunCliRequest(ParseCliRequest(args), context);
    }

    std::string File(const std::string& name) const { return dir + "/" + name; }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void Write(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }

    SteadyClock clock;
    sim::SimulatedHidHost host;
    std::vector<std::shared_ptr<sim::SimulatedShifter>> shifters;
    std::vector<std::string> paths;
    std::string dir;
    std::string dataFolder = "data";  // in dir, where the backups go (UTF-8)
    std::ostringstream out;
    std::ostringstream err;
    std::uint32_t timeoutMs = 2000;
    std::istream* in = nullptr;           // standard input for "--restore -"
    std::function<std::string()> utcNow;  // empty: the system's clock
};

}  // namespace korvex::cli::testing

#pragma once
// Small helpers for driving a simulated shifter on a manual clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "manual_ports/manual_clock.h"
#include "simulated_shifter/simulated_shifter.h"

namespace korvex::sim::testing {

using Bytes = std::vector<std::uint8_t>;

// An output report of 12 bytes: report id 1, then the given bytes from byte 1.
inline Bytes Out(std::initializer_list<std::uint8_t> fromByte1) {
    Bytes report(12, 0);
    report[0] = 1;
    std::size_t i = 1;
    for (auto b : fromByte1) report[i++] = b;
    return report;
}

// A still, noiseless shifter, linked, on its own manual clock.
class ShifterTest : public ::testing::Test {
protected:
    ShifterConfig QuietConfig() {
        ShifterConfig config;
        config.noise = 0;
        return config;
    }

    SimulatedShifter& Make(const ShifterConfig& config) {
        shifter = std::make_unique<SimulatedShifter>(config, clock);
        shifter->SetLinked(true);
        return *shifter;
    }
    SimulatedShifter& Make() { return Make(QuietConfig()); }

    void Send(const Bytes& report) { shifter->ReceiveOutputReport(report); }

    // Sends a register read and takes its reply at once.
    Bytes ReadRegister(std::uint8_t reg, std::uint8_t qualifier = 0x80) {
        Send(Out({4, reg, qualifier}));
        auto reply = shifter->TakeDueReport();
        EXPECT_TRUE(reply.has_value());
        return reply.value_or(Bytes{});
    }

    // Drops whatever is due, then returns the next status report.
    Bytes NextStatus() {
        while (shifter->TakeDueReport()) {
        }
        clock.Set(shifter->NextEventTime());
        auto report = shifter->TakeDueReport();
        EXPECT_TRUE(report.has_value());
        return report.value_or(Bytes(12, 0));
    }

    ManualClock clock{1000};
    std::unique_ptr<SimulatedShifter> shifter;
};

// Bits of the button word.
inline std::uint16_t Buttons(const Bytes& status) {
    return static_cast<std::uint16_t>(status[1] | (status[2] << 8));
}

}  // namespace korvex::sim::testing

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "link/calibration_order.h"
#include "link/serial_text.h"

namespace korvex {
namespace {

struct SerialCase {
    std::uint32_t value;
    const char* text;
};
void PrintTo(const SerialCase& c, std::ostream* os) { *os << c.value; }

class SerialTextTest : public ::testing::TestWithParam<SerialCase> {};

TEST_P(SerialTextTest, FormatsTheValue) {
    EXPECT_EQ(SerialText(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Values, SerialTextTest,
    ::testing::Values(SerialCase{0, ""},                           // no serial stored
                      SerialCase{0xFFFFFFFFu, ""},                 // erased memory
                      SerialCase{1, "729K101A000001"},             //
                      SerialCase{249999, "729K101A249999"},        // last sequence number
                      SerialCase{250000, "729K101B000000"},        // letter carries
                      SerialCase{6500000, "729K102A000000"},       // month carries
                      SerialCase{71500000, "729K10CA000000"},      // last month is 'C'
                      SerialCase{78000000, "729K111A000000"},      // year carries
                      SerialCase{117250123, "729K117B000123"},     // the packed example
                      SerialCase{3900000000u, "729K101A000000"},   // year offset wraps
                      SerialCase{0xFFFFFFFEu, "729K151T217294"}),  // largest non-blank
    // Appended, not "v" + ...: that form trips a false -Wrestrict in optimised builds.
    [](const auto& p) { return std::string("v").append(std::to_string(p.param.value)); });

TEST(CalibrationOrder, TuneOrderReversesTheBoundariesAndSwapsTheLimits) {
    // device: odd, even, 1-3, 3-5, 5-7, 2-4, 4-6, 6-R
    const std::array<int, 8> device{10, 20, 31, 32, 33, 41, 42, 43};
    // tune: even, odd, 6-R, 4-6, 2-4, 5-7, 3-5, 1-3
    const std::array<int, 8> tune{20, 10, 43, 42, 41, 33, 32, 31};
    EXPECT_EQ(TuneFromDevice(device), tune);
    EXPECT_EQ(DeviceFromTune(tune), device);
}

}  // namespace
}  // namespace korvex

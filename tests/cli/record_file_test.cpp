// The calibration file written from the shifter record and read back into
// one: the same record again, and a file of an earlier version still reads.
#include <gtest/gtest.h>

#include <variant>

#include "cli/calibration_file.h"
#include "link/shifter_contract.h"

namespace korvex::cli {
namespace {

// A shifter as its link read it whole: who it is and what it holds.
ShifterRecord ReadWhole(std::uint16_t productId, std::uint32_t serial) {
    ShifterRecord r;
    r.path = "/dev/hidraw4";
    r.productId = productId;
    r.firmware = 0x0102;
    r.serial = serial;
    r.h8 = {170, 86, 150, 110, 70, 150, 110, 70};
    r.sequential = {168, 72};
    r.h8Gain = 0x2A;
    r.sequentialGain = 0x2B;
    r.analogModeOn = false;
    r.known = record::kBackup | record::kFirmware;
    return r;
}

ShifterRecord ReadBack(const std::string& text) {
    auto parsed = ParseCalibrationFile(text);
    if (auto* why = std::get_if<std::string>(&parsed)) ADD_FAILURE() << *why;
    auto* file = std::get_if<CalibrationFile>(&parsed);
    return file ? RecordOf(*file) : ShifterRecord{};
}

struct RoundTrip {
    const char* name;
    ShifterRecord record;
};

void PrintTo(const RoundTrip& c, std::ostream* os) { *os << c.name; }

class RecordThroughFile : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(RecordThroughFile, ReadsBackAsTheRecordItWasWrittenFrom) {
    const ShifterRecord& written = GetParam().record;
    const std::string text =
        FormatCalibrationFile(FileOf(written, "2026-12-15T11:50:00Z", "korvex-tool 1.0.15"));
    // The file names no device path; everything else comes back.
    ShifterRecord expected = written;
    expected.path.clear();
    EXPECT_EQ(ReadBack(text), expected);
}

const RoundTrip kRoundTrips[] = {
    {"main_with_serial", ReadWhole(contract::kProductId, 117250123u)},
    {"alternative_blank_serial", ReadWhole(contract::kAlternativeProductId, 0xFFFFFFFFu)},
};

INSTANTIATE_TEST_SUITE_P(Shifters, RecordThroughFile, ::testing::ValuesIn(kRoundTrips),
                         [](const auto& p) { return std::string(p.param.name); });

// A backup as the program has written them since the format's first version.
constexpr const char* kOldBackup = R"({
  "format": "korvex-tool calibration",
  "format_version": 1,
  "saved_at": "2026-12-15T11:50:00Z",
  "saved_by": "korvex-tool 1.0.9",
  "product": "alternative",
  "product_id": "0xC19D",
  "serial": "729K117B000123",
  "serial_value": 117250123,
  "firmware": "1.2",
  "h8": {
    "odd_limit": 170,
    "even_limit": 86,
    "boundary_1_3": 150,
    "boundary_3_5": 110,
    "boundary_5_7": 70,
    "boundary_2_4": 150,
    "boundary_4_6": 110,
    "boundary_6_R": 70
  },
  "sequential": {
    "down": 168,
    "up": 72
  },
  "gains": {
    "h8": 42,
    "sequential": 43
  },
  "analog_mode": false,
  "backup_sequence": 7
}
)";

TEST(OldCalibrationFile, ReadsIntoTheRecordAndIsWrittenAgainByteForByte) {
    ShifterRecord expected = ReadWhole(contract::kAlternativeProductId, 117250123u);
    expected.path.clear();
    EXPECT_EQ(ReadBack(kOldBackup), expected);

    auto parsed = ParseCalibrationFile(kOldBackup);
    ASSERT_TRUE(std::holds_alternative<CalibrationFile>(parsed));
    const CalibrationFile& old = std::get<CalibrationFile>(parsed);
    CalibrationFile again = FileOf(RecordOf(old), old.savedAt, old.savedBy);
    again.backupSequence = old.backupSequence;
    EXPECT_EQ(again, old);
    EXPECT_EQ(FormatCalibrationFile(again), kOldBackup);
}

}  // namespace
}  // namespace korvex::cli

#pragma once
// The catalogue of every output report the program sends to the shifter, as
// data: one row per command with its class, its fixed operand bytes for both
// products and where its variable bytes come from. BuildCommand turns a row
// and its values into the exact report bytes; it needs no dialog.
//
// Output report layout: byte 0 report id (always 1), byte 1 class, operands
// from byte 2, every other byte 0.

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "link/product_facts.h"
#include "link/shifter_contract.h"

namespace korvex {

// Row numbers of the catalogue.
enum class Command : std::uint8_t {
    ProductIdRead = 1,
    H8GainRead = 2,
    SeqGainRead = 3,
    FirmwareRead = 4,
    SerialRead = 5,
    ModeSwitchOn = 6,
    AnalogModeRead = 7,
    IntensitySet = 8,
    DualIntensitySet = 9,
    AnalogModeWrite = 10,
    LiveGainRestore = 11,
    H8CalibrationRead = 12,
    SeqCalibrationRead = 13,
    H8GainStore = 14,
    H8RegisterQ = 15,
    H8CalibrationWrite = 16,
    SeqGainStore = 17,
    SeqRegisterI = 18,
    SeqBoundariesWrite = 19,
    Commit = 20,
    ModeSwitchOff = 21,
};

// Where a row's variable bytes come from (the caller supplies them in this
// order).
enum class ValueSource : std::uint8_t {
    None,              // the row is fixed
    GainTableCode,     // gain code of the intensity's row in the gain table
    IntensityPair,     // sequential-mode value, then H8-mode value
    AnalogCheckBox,    // 0 when "Analog Mode" is checked, 1 when it is not
    ModeStoredGain,    // stored gain of the mode the shifter is in
    CurrentGain,       // the gain the shifter last reported
    CalibDeviceOrder,  // the eight H8 values: odd, even, 1-3, 3-5, 5-7, 2-4, 4-6, 6-R
    SeqBoundaries,     // down boundary, up boundary
};

// How an integer value becomes its byte.
enum class ValueEncoding : std::uint8_t {
    LowByte,  // the low byte of the integer (gain and intensity codes)
    Clamp,    // limited to 0..255 first, so a calibration never wraps
};

struct CommandRow {
    Command id;
    std::string_view name;
    std::uint8_t reportClass;
    // Fixed operand bytes from byte 2 on, for the main and the alternative
    // product; fixedCount of them are meaningful.
    std::array<std::uint8_t, 3> fixed;
    std::array<std::uint8_t, 3> fixedAlt;
    std::uint8_t fixedCount;
    ValueSource source;
    std::uint8_t firstValueByte;  // where the variable bytes start
    std::uint8_t valueCount;      // how many variable bytes (0, 1, 2 or 8)
    ValueEncoding encoding;
};

namespace catalogue {
using namespace contract::cls;
using namespace contract::reg;
using enum ValueSource;
using enum ValueEncoding;
using enum Command;
constexpr std::uint8_t kQuery = 0x80;    // qualifier of most register reads
constexpr std::uint8_t kIdQuery = 0x81;  // qualifier of the product-ID read
constexpr std::uint8_t kFwQuery = 0x10;  // qualifier of the firmware-version read
constexpr std::uint8_t kArm = 0x3F;      // the value written to registers q and i

// clang-format off
inline constexpr std::array<CommandRow, 21> kRows{{
//   row                 name                                 class               main                        alternative                n  variable bytes from  at cnt encoding
    {ProductIdRead,      "product-ID read",                   kRegisterRead,      {kProductId, kIdQuery},     {kProductId, kIdQuery},     2, None,             0, 0, LowByte},
    {H8GainRead,         "H8 gain-register read",             kRegisterRead,      {kH8Gain, kQuery},          {kH8GainAlt, kQuery},       2, None,             0, 0, LowByte},
    {SeqGainRead,        "sequential gain-register read",     kRegisterRead,      {kSeqGain, kQuery},         {kSeqGainAlt, kQuery},      2, None,             0, 0, LowByte},
    {FirmwareRead,       "firmware-version read",             kRegisterRead,      {kFirmware, kFwQuery},      {kFirmware, kFwQuery},      2, None,             0, 0, LowByte},
    {SerialRead,         "serial-number read",                kRegisterRead,      {kSerial, kQuery},          {kSerial, kQuery},          2, None,             0, 0, LowByte},
    {ModeSwitchOn,       "mode switch on",                    kModeSwitch,        {1, 0},                     {1, 0},                     2, None,             0, 0, LowByte},
    {AnalogModeRead,     "analog-mode read",                  kRegisterRead,      {kAnalogMode, kQuery},      {kAnalogMode, kQuery},      2, None,             0, 0, LowByte},
    {IntensitySet,       "intensity set",                     kIntensitySet,      {kLiveGain, 1},             {kLiveGain, 1},             2, GainTableCode,    4, 1, LowByte},
    {DualIntensitySet,   "dual intensity set",                kDualIntensitySet,  {},                         {},                         0, IntensityPair,    2, 2, LowByte},
    {AnalogModeWrite,    "analog-mode write",                 kRegisterWrite,     {kAnalogMode, 1},           {kAnalogMode, 1},           2, AnalogCheckBox,   4, 1, LowByte},
    {LiveGainRestore,    "live gain restore",                 kIntensitySet,      {kLiveGain, 1},             {kLiveGain, 1},             2, ModeStoredGain,   4, 1, LowByte},
    {H8CalibrationRead,  "H8 calibration block read",         kRegisterRead,      {kH8Calibration, kQuery},   {kH8Calibration, kQuery},   2, None,             0, 0, LowByte},
    {SeqCalibrationRead, "sequential calibration block read", kRegisterRead,      {kSeqCalibration, kQuery},  {kSeqCalibration, kQuery},  2, None,             0, 0, LowByte},
    {H8GainStore,        "H8 gain store",                     kRegisterWrite,     {kH8Gain, 1},               {kH8GainAlt, 1},            2, CurrentGain,      4, 1, LowByte},
    {H8RegisterQ,        "H8 register q",                     kRegisterWrite,     {kH8Q, 1, kArm},            {kH8Q, 1, kArm},            3, None,             0, 0, LowByte},
    {H8CalibrationWrite, "H8 calibration values",             kRegisterWrite,     {kH8Calibration, 8},        {kH8Calibration, 8},        2, CalibDeviceOrder, 4, 8, Clamp},
    {SeqGainStore,       "sequential gain store",             kRegisterWrite,     {kSeqGain, 1},              {kSeqGainAlt, 1},           2, CurrentGain,      4, 1, LowByte},
    {SeqRegisterI,       "sequential register i",             kRegisterWrite,     {kSeqI, 1, kArm},           {kSeqI, 1, kArm},           3, None,             0, 0, LowByte},
    {SeqBoundariesWrite, "sequential boundaries",             kRegisterWrite,     {kSeqCalibration, 2},       {kSeqCalibration, 2},       2, SeqBoundaries,    4, 2, Clamp},
    {Commit,             "commit",                            kCommit,            {0, 0},                     {0, 0},                     2, None,             0, 0, LowByte},
    {ModeSwitchOff,      "mode switch off",                   kModeSwitch,        {0, 0},                     {0, 0},                     2, None,             0, 0, LowByte},
}};
// clang-format on
}  // namespace catalogue

inline constexpr const std::array<CommandRow, 21>& kCommandCatalogue = catalogue::kRows;

constexpr const CommandRow& CommandRowOf(Command id) {
    return kCommandCatalogue[static_cast<std::size_t>(id) - 1];
}

// Largest report the program builds (bytes 0 to 11).
constexpr std::size_t kCommandBytes = 12;

// One built output report.
struct BuiltCommand {
    std::uint8_t reportClass = 0;
    // Operands, bytes 2 to 11 of the report.
    std::array<std::uint8_t, kCommandBytes - 2> operands{};
    // How many operand bytes are meaningful (the rest are 0 anyway).
    std::size_t operandCount = 0;
    // A value had to be limited to 0..255.
    bool clamped = false;

    std::span<const std::uint8_t> Operands() const { return {operands.data(), operandCount}; }
    // The whole report as the writer sends it, bytes 0 to 11.
    constexpr std::array<std::uint8_t, kCommandBytes> Bytes() const {
        std::array<std::uint8_t, kCommandBytes> b{};
        b[0] = contract::kOutputReportId;
        b[1] = reportClass;
        for (std::size_t i = 0; i < operands.size(); ++i) b[i + 2] = operands[i];
        return b;
    }
};

constexpr std::uint8_t EncodeValue(int value, ValueEncoding encoding, bool* clamped) {
    if (encoding == ValueEncoding::Clamp) {
        if (value < 0) {
            *clamped = true;
            return 0;
        }
        if (value > 255) {
            *clamped = true;
            return 255;
        }
    }
    return static_cast<std::uint8_t>(static_cast<unsigned>(value) & 0xFFu);
}

// The exact bytes of one row for the given product. values holds the row's
// variable values in the order of its ValueSource; missing values count as
// 0 and extra ones are ignored.
constexpr BuiltCommand BuildCommand(Command id, const ProductFacts& product,
                                    std::span<const int> values = {}) {
    const CommandRow& row = CommandRowOf(id);
    BuiltCommand out;
    out.reportClass = row.reportClass;
    const auto& fixed = product.operands == OperandColumn::Alternative ? row.fixedAlt : row.fixed;
    for (std::size_t i = 0; i < row.fixedCount; ++i) out.operands[i] = fixed[i];
    // Every report carries at least bytes 2 and 3 (zero where unused).
    std::size_t end = 2 + (row.fixedCount > 2 ? row.fixedCount : 2);
    for (std::size_t i = 0; i < row.valueCount; ++i) {
        const int v = i < values.size() ? values[i] : 0;
        out.operands[row.firstValueByte - 2 + i] = EncodeValue(v, row.encoding, &out.clamped);
    }
    if (row.valueCount > 0 && row.firstValueByte + row.valueCount > end) {
        end = row.firstValueByte + row.valueCount;
    }
    out.operandCount = end - 2;
    return out;
}

constexpr BuiltCommand BuildCommand(Command id, const ProductFacts& product,
                                    std::initializer_list<int> values) {
    return BuildCommand(id, product, std::span<const int>(values.begin(), values.size()));
}

}  // namespace korvex

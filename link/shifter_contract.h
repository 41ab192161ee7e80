#pragma once
#include <cstddef>
#include <cstdint>

// What the program and the shifter agree on: identity, report ids and the
// byte offsets of both input report kinds. Output report classes and the
// command rows are in link/commands.h.
namespace korvex::contract {

constexpr std::uint16_t kVendorId = 0x3A5E;
constexpr std::uint16_t kProductId = 0xC17B;
constexpr std::uint32_t kVidPid = 0xC17B3A5Eu;           // product in the high half
constexpr std::uint16_t kAlternativeProductId = 0xC19D;  // from the product-ID reply

// Both report kinds are at least this long, report-id byte included.
constexpr std::size_t kMinReportLength = 12;

// Input report ids.
constexpr std::uint8_t kStatusReportId = 1;
constexpr std::uint8_t kRegisterReplyId = 2;
// Output reports always carry this id.
constexpr std::uint8_t kOutputReportId = 1;

// Status report (id 1) offsets.
namespace status {
constexpr int kButtonsLow = 1;
constexpr int kButtonsHigh = 2;  // bit 2 = sequential mode (bit 10 of the word)
constexpr int kX = 3;
constexpr int kY = 4;
constexpr int kX1 = 5, kY1 = 6, kX2 = 7, kY2 = 8, kX3 = 9, kY3 = 10;
constexpr int kGain = 11;
}  // namespace status

constexpr int kSequentialModeBit = 0x400;  // in the button word
constexpr int kGateBits = 0x3FF;           // gates 0..9

// Register reply (id 2) offsets and reply codes (register number + 8).
namespace reply {
constexpr int kCode = 2;
constexpr int kQualifier = 3;
constexpr int kData = 4;

constexpr std::uint8_t kProductIdAlt = 0x00;
constexpr std::uint8_t kProductId = 0x08;
constexpr std::uint8_t kProductIdQualifier = 0x81;
constexpr std::uint8_t kFirmware = 0x1A;
constexpr std::uint8_t kFirmwareQualifier = 0x10;
constexpr std::uint8_t kAnalogMode = 0x73;
constexpr std::uint8_t kH8Gain = 0x7C;
constexpr std::uint8_t kH8GainAlt = 0x6F;
constexpr std::uint8_t kSeqGain = 0x72;
constexpr std::uint8_t kSeqGainAlt = 0x70;
constexpr std::uint8_t kH8Calibration = 0x7E;
constexpr std::uint8_t kSeqCalibration = 0x86;
constexpr std::uint8_t kSerial = 0x0B;
}  // namespace reply

// Register addresses.
namespace reg {
constexpr std::uint8_t kProductId = 0x00;
constexpr std::uint8_t kSerial = 0x03;
constexpr std::uint8_t kFirmware = 0x12;
constexpr std::uint8_t kH8Gain = 0x74;          // 't'
constexpr std::uint8_t kH8GainAlt = 0x67;       // 'g'
constexpr std::uint8_t kSeqGain = 0x6A;         // 'j'
constexpr std::uint8_t kSeqGainAlt = 0x68;      // 'h'
constexpr std::uint8_t kH8Q = 0x71;             // 'q'
constexpr std::uint8_t kSeqI = 0x69;            // 'i'
constexpr std::uint8_t kH8Calibration = 0x76;   // 'v', 8 bytes
constexpr std::uint8_t kSeqCalibration = 0x7E;  // '~', 2 bytes
constexpr std::uint8_t kAnalogMode = 0x6B;      // 'k'
constexpr std::uint8_t kLiveGain = 0x2D;        // operand of the intensity set
}  // namespace reg

// Output report classes (byte 1).
namespace cls {
constexpr std::uint8_t kRegisterWrite = 3;
constexpr std::uint8_t kRegisterRead = 4;
constexpr std::uint8_t kIntensitySet = 8;
constexpr std::uint8_t kModeSwitch = 10;
constexpr std::uint8_t kCommit = 11;
constexpr std::uint8_t kDualIntensitySet = 12;
}  // namespace cls

}  // namespace korvex::contract

#pragma once
// The step state word: byte 0 the serial state, byte 1 the sequential step,
// byte 2 the H8 step. The dialog owns the word; the pieces that choose
// pictures, edit lines or draw boxes read it through these.
#include <cstdint>

namespace korvex {

// Step values of the step state word (byte 1 sequential, byte 2 H8).
constexpr std::uint8_t STEP_NONE = 0;
constexpr std::uint8_t STEP_SEQ_CALIBRATION = 6;
constexpr std::uint8_t STEP_SEQ_TEST = 7;
constexpr std::uint8_t STEP_SEQ_FINE_TUNE = 8;
constexpr std::uint8_t STEP_H8_CALIBRATION = 11;
constexpr std::uint8_t STEP_H8_TEST = 12;
constexpr std::uint8_t STEP_H8_FINE_TUNE = 13;
// Serial byte (byte 0) of the step state word.
constexpr std::uint8_t SERIAL_STATE_NONE = 0;
constexpr std::uint8_t SERIAL_STATE_BLANK = 3;
constexpr std::uint8_t SERIAL_STATE_PRESENT = 4;

constexpr std::uint8_t SerialByteOf(std::uint32_t word) { return word & 0xFF; }
constexpr std::uint8_t SeqStepOf(std::uint32_t word) { return (word >> 8) & 0xFF; }
constexpr std::uint8_t H8StepOf(std::uint32_t word) { return (word >> 16) & 0xFF; }

}  // namespace korvex

#pragma once
// A recording of what a link exchanged with a HID device, in hid-recorder's
// text format (docs/recording.md): per link the device's identity and report
// descriptor, then every input report ("E:") and every output report (on a
// "#O:" comment line, which the Linux HID tools skip), each with its time
// since the link opened.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "recording/report_bytes.h"

namespace korvex::recording {

// Largest recording written (then it stops, saying so) and read: about two
// and a half hours of a shifter reporting 125 times a second.
constexpr std::size_t kDefaultLimitBytes = 64u << 20;
// The kernel's own bound on a report descriptor.
constexpr std::size_t kMaxDescriptorBytes = 4096;
// A report longer than any HID device can have.
constexpr std::size_t kMaxReportBytes = 16384;

struct DeviceIdentity {
    std::string path;  // the node the program opened (a comment line)
    std::string name;  // N:
    std::string phys;  // P:
    std::uint16_t bus = 0;
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::vector<std::uint8_t> descriptor;  // R:
};

struct RecordedReport {
    std::uint64_t micros = 0;  // since the link opened
    bool output = false;       // written by the program, else read from the device
    ReportBytes bytes;
    int line = 0;  // in the file, for messages
};

struct RecordedLink {
    DeviceIdentity identity;
    // In file order; times never go back. A deque: tens of thousands of
    // records, never copied whole to grow.
    std::deque<RecordedReport> reports;
    int line = 0;  // of its R: line
};

struct Recording {
    std::vector<RecordedLink> links;  // one per link opened, in order
};

struct RecordingError {
    int line = 0;  // 1-based; 0: the file as a whole
    std::string message;
};

// ---- writing ------------------------------------------------------------------
// The lines that open a link's part of the recording (comments, R:, N:, P:,
// I:), each ending in '\n'. linkNumber counts from 1.
std::string FormatLinkHeader(const DeviceIdentity& identity, int linkNumber);
// One report line: "E: 000001.250000 12 01 ..." or "#O: ..." for output.
std::string FormatReport(std::uint64_t micros, bool output, const std::uint8_t* bytes,
                         std::size_t size);

// ---- reading ------------------------------------------------------------------
// Returns false with the line at fault and why for anything that is not a
// whole, well-formed recording: an unknown line, a field out of range, a byte
// count that does not match the bytes, a time that goes back, a report before
// any R: line, a link without its I: line, a last line cut short.
bool ParseRecording(std::string_view text, Recording& out, RecordingError& error);

// Reads a file whole (at most kDefaultLimitBytes) and parses it; of a bug
// report, the recording it holds (report_section.h), its lines numbered as in
// the report. On failure the message starts with the file's name and the
// line.
bool LoadRecording(const std::string& path, Recording& out, std::string& error);

}  // namespace korvex::recording

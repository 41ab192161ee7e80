#pragma once
// Report lengths from a HID report descriptor: what the device's reports
// will look like on the wire, without asking the device.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace korvex::hid {

struct ReportLengths {
    // Byte length of the longest report of each type, report-id byte
    // included (it counts even when the device numbers no reports); 0 when
    // the descriptor declares no report of that type.
    std::size_t input = 0;
    std::size_t output = 0;
    std::size_t feature = 0;
    // The descriptor numbers its reports (has a Report ID item). Without
    // numbers the device sends and receives reports without the id byte.
    bool usesReportIds = false;
};

struct DescriptorResult {
    bool ok = false;
    ReportLengths lengths;
    std::string error;  // plain words when !ok
};

// Walks the descriptor's items (short and long items, Push/Pop of the
// global state, report ids) and adds Report Size x Report Count bits per
// Input, Output and Feature item to its report. The lengths are taken over
// the whole descriptor, since one device node carries every top-level
// collection. A descriptor that is truncated, pops an empty stack, nests
// pushes too deep, uses report id 0 or declares absurd sizes or counts is
// rejected; nothing outside the span is ever read.
DescriptorResult ParseReportLengths(std::span<const std::uint8_t> descriptor);

}  // namespace korvex::hid

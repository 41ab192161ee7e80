/*
 * Works out the longest input, output and feature report from raw descriptor bytes.
 * ParseReportLengths walks the items once, keeping the current size, count and id in Globals,
 * which Push and Pop save and restore on a stack. Each main item adds its bits to a running total
 * for its type and id, so the fields of one report add up even when they lie far apart. After the
 * walk the totals become byte lengths, and the largest of each type is kept. A broken rule ends
 * the walk through Fail, with ok false and the lengths left at zero.
 */
#include "hidraw/report_descriptor.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace korvex::hid {

namespace {

// Limits a sane descriptor stays within (the Linux HID core refuses the
// same kinds of values): a field of at most 256 bits, at most 12288 fields
// per item, a report of at most 16 KiB, a global stack of a few levels.
constexpr std::uint64_t kMaxReportSize = 256;
constexpr std::uint64_t kMaxReportCount = 12288;
constexpr std::uint64_t kMaxReportBytes = 16384;
constexpr std::size_t kMaxPushDepth = 16;

// Prefix bytes with the two low size bits cleared: 0x75 and 0x76 both match kTagReportSize, with
// one and two data bytes.
constexpr std::uint8_t kTagInput = 0x80;
constexpr std::uint8_t kTagOutput = 0x90;
constexpr std::uint8_t kTagFeature = 0xB0;
constexpr std::uint8_t kTagReportSize = 0x74;
constexpr std::uint8_t kTagReportId = 0x84;
constexpr std::uint8_t kTagReportCount = 0x94;
constexpr std::uint8_t kTagPush = 0xA4;
constexpr std::uint8_t kTagPop = 0xB4;
constexpr std::uint8_t kLongItemPrefix = 0xFE;

// Only the global items that bear on length are tracked; Push copies all three together.
struct Globals {
    std::uint64_t reportSize = 0;
    std::uint64_t reportCount = 0;
    std::uint32_t reportId = 0;
};

enum class ReportType { Input, Output, Feature };

DescriptorResult Fail(std::string why) {
    DescriptorResult r;
    r.error = std::move(why);
    return r;
}

// The leading 1 is the report-id byte; bits round up, so 12 bits give 1 + 2 = 3 bytes.
std::size_t BytesFor(std::uint64_t bits) { return 1 + static_cast<std::size_t>((bits + 7) / 8); }

}  // namespace

DescriptorResult ParseReportLengths(std::span<const std::uint8_t> d) {
    Globals g;
    std::vector<Globals> stack;
    std::map<std::pair<ReportType, std::uint32_t>, std::uint64_t> bits;
    bool numbered = false;

    std::size_t i = 0;
    while (i < d.size()) {
        const std::uint8_t prefix = d[i];
        // Compared whole, before the size bits are masked off: read as a short item, 0xFE would
        // mean tag 0xFC with two data bytes, and the walk would lose its place.
        if (prefix == kLongItemPrefix) {
            // 0xFE, data size, long tag, data: no long item carries report
            // structure, so it is only skipped.
            if (d.size() - i < 3) return Fail("truncated long item at byte " + std::to_string(i));
            const std::size_t size = d[i + 1];
            if (d.size() - i - 3 < size) {
                return Fail("long item at byte " + std::to_string(i) + " runs past the end");
            }
            i += 3 + size;
            continue;
        }
        const std::size_t sizeCode = prefix & 0x03u;
        // Size code 3 stands for four data bytes; 0, 1 and 2 stand for themselves.
        const std::size_t size = sizeCode == 3 ? 4 : sizeCode;
        // Since i < d.size(), the subtraction cannot wrap.
        if (d.size() - i - 1 < size) {
            return Fail("item at byte " + std::to_string(i) + " runs past the end");
        }
        // Data is little-endian: 0x96 0x2C 0x01 is a report count of 0x012C = 300. An item without
        // data has value 0.
        std::uint32_t value = 0;
        for (std::size_t k = 0; k < size; ++k) {
            value |= static_cast<std::uint32_t>(d[i + 1 + k]) << (8 * k);
        }
        const std::uint8_t tag = prefix & 0xFCu;
        switch (tag) {
            case kTagReportSize:
                if (value > kMaxReportSize) {
                    return Fail("report size " + std::to_string(value) + " bits is absurd");
                }
                g.reportSize = value;
                break;
            case kTagReportCount:
                if (value > kMaxReportCount) {
                    return Fail("report count " + std::to_string(value) + " is absurd");
                }
                g.reportCount = value;
                break;
            case kTagReportId:
                if (value == 0 || value > 255) {
                    return Fail("report id " + std::to_string(value) + " is not 1..255");
                }
                g.reportId = value;
                // Stays set even when a Pop brings back id 0.
                numbered = true;
                break;
            case kTagPush:
                if (stack.size() >= kMaxPushDepth) return Fail("pushes nested too deep");
                stack.push_back(g);
                break;
            case kTagPop:
                if (stack.empty()) return Fail("pop without push at byte " + std::to_string(i));
                g = stack.back();
                stack.pop_back();
                break;
            case kTagInput:
            case kTagOutput:
            case kTagFeature: {
                const ReportType type = tag == kTagInput    ? ReportType::Input
                                        : tag == kTagOutput ? ReportType::Output
                                                            : ReportType::Feature;
                // A new entry starts at 0 bits, under id 0 until a Report ID item comes. An item
                // of zero size or count still makes one, so its report gets length 1.
                std::uint64_t& total = bits[{type, g.reportId}];
                total += g.reportSize * g.reportCount;  // both bounded: no overflow
                // Checked after each addition, so a total never grows more than one item (256 x
                // 12288 bits) past the limit.
                if (BytesFor(total) > kMaxReportBytes) {
                    return Fail("report " + std::to_string(g.reportId) + " longer than " +
                                std::to_string(kMaxReportBytes) + " bytes");
                }
                break;
            }
            default:
                break;  // usages, logical ranges, units, collections: no length
        }
        i += 1 + size;
    }

    DescriptorResult r;
    r.ok = true;
    r.lengths.usesReportIds = numbered;
    for (const auto& [key, total] : bits) {
        std::size_t& slot = key.first == ReportType::Input    ? r.lengths.input
                            : key.first == ReportType::Output ? r.lengths.output
                                                              : r.lengths.feature;
        // Ids of 64 and 120 input bits give 9 and 16 bytes, so input becomes 16.
        slot = std::max(slot, BytesFor(total));
    }
    return r;
}

}  // namespace korvex::hid

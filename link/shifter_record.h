#pragma once
// One shifter as a link has read it: who it is (path, product, firmware,
// serial) and what it holds (the stored values), each part known or not.
// The terminal's session, the window's backups and the calibration file all
// read and write this one record; replies come in through Take.
#include <cstdint>
#include <optional>
#include <string>

#include "link/product_facts.h"
#include "link/register_reply.h"
#include "link/stored_set.h"

namespace korvex {

// Which parts of a record are known (bits). The stored values' bits are
// stored::'s, so that what Take answered and what is known read alike.
namespace record {
inline constexpr unsigned kProduct = 32;
inline constexpr unsigned kFirmware = 64;
inline constexpr unsigned kSerial = 128;
// What a backup holds: who the shifter is (its firmware aside) and every
// stored value.
inline constexpr unsigned kBackup = kProduct | kSerial | stored::kAll;
}  // namespace record

struct ShifterRecord : StoredSet {
    std::string path;
    std::uint16_t productId = 0;  // 0 until the shifter has said
    std::optional<int> firmware;  // major * 256 + minor
    std::optional<std::uint32_t> serial;
    unsigned known = 0;  // record:: and stored:: bits

    bool operator==(const ShifterRecord&) const = default;

    const ProductFacts& Product() const { return FactsOfProduct(productId); }
    // "(not read)", "(none)" for a shifter without a serial number, else its
    // text ("729K...").
    std::string SerialText() const;
    // The stored values alone (who the shifter is aside).
    const StoredSet& Stored() const { return *this; }
    bool SameValues(const StoredSet& o) const { return Stored() == o; }

    bool Knows(unsigned parts) const { return (known & parts) == parts; }
    // Everything a backup needs has been read.
    bool Complete() const { return Knows(record::kBackup); }
    // What a write overwrote is known again only once it is read back.
    void Forget(unsigned parts) { known &= ~parts; }

    // Takes what a reply says and marks it known; which part it answered
    // (one record:: or stored:: bit), 0 for a reply of nothing recorded.
    unsigned Take(const RegisterReply& reply);
};

// "1.2" from major * 256 + minor.
std::string FirmwareText(int version);

}  // namespace korvex

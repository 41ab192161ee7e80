#pragma once
// The shifter's register file: 256 byte-wide registers, multi-byte values at
// consecutive addresses, low byte first. Writes wait in a pending list until a
// commit stores them; reads always see the stored contents.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "simulated_shifter/simulated_shifter.h"

namespace korvex::sim {

constexpr std::size_t kReplyLength = 12;
using Reply = std::array<std::uint8_t, kReplyLength>;

class RegisterMemory {
public:
    explicit RegisterMemory(const ShifterConfig& config);

    // The reply to a register read: id 2, byte 2 = register + 8 (low byte),
    // byte 3 the qualifier of the product-ID and firmware replies (else 0),
    // the register's value from byte 4 on.
    Reply ReadReply(std::uint8_t reg) const;

    // Queues a write of values starting at first. Refused (nothing queued) when
    // it would run past the last register or touch a read-only one (product
    // ID, serial number, firmware version).
    bool Write(std::uint8_t first, std::span<const std::uint8_t> values);
    // Stores every queued write, in the order they came.
    void Commit();
    // Changes with every commit: what was derived from the stored values
    // before it may be stale.
    std::uint64_t StoredVersion() const { return m_storedVersion; }
    bool HasPending() const { return !m_pending.empty(); }

    std::uint8_t Stored(std::uint8_t reg) const { return m_stored[reg]; }
    StoredValues StoredSet() const;
    std::uint8_t H8GainRegister() const;
    std::uint8_t SequentialGainRegister() const;

private:
    struct PendingWrite {
        std::uint8_t first;
        std::vector<std::uint8_t> values;
    };
    bool m_alternative;
    std::array<std::uint8_t, 256> m_stored{};
    std::uint64_t m_storedVersion = 0;
    std::vector<PendingWrite> m_pending;
};

}  // namespace korvex::sim

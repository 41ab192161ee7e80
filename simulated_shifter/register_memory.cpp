/*
 * Keeps the simulated shifter's registers as one flat byte array, filled from the config at
 * construction. Reads build a reply from that array, while writes are checked, queued and copied
 * in only by a commit, so a read between the two still returns the old value. The class takes no
 * lock itself.
 */
#include "simulated_shifter/register_memory.h"

#include "link/shifter_contract.h"

namespace korvex::sim {
namespace {

namespace reg = contract::reg;

struct Span {
    std::uint8_t first;
    std::size_t length;
};

// Values wider than one register; every other register reads back one byte.
constexpr std::array<Span, 5> kWide{{
    {reg::kProductId, 2},
    {reg::kSerial, 4},
    {reg::kFirmware, 2},
    {reg::kH8Calibration, 8},
    {reg::kSeqCalibration, 2},
}};
// Set at the factory; writes never reach them.
constexpr std::array<Span, 3> kReadOnly{{
    {reg::kProductId, 2},
    {reg::kSerial, 4},
    {reg::kFirmware, 2},
}};

std::size_t WidthOf(std::uint8_t r) {
    for (const auto& w : kWide) {
        if (w.first == r) return w.length;
    }
    return 1;
}

// Lowest byte first: 0x1234 in two bytes stores 0x34 at the address and 0x12 after it.
void PutLittleEndian(std::array<std::uint8_t, 256>& memory, std::uint8_t at, std::uint32_t value,
                     int bytes) {
    for (int i = 0; i < bytes; ++i) {
        memory[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

}  // namespace

// Fills the array directly, because Write would refuse the identity registers. The gain register
// choice depends on m_alternative, which is set before the body runs.
RegisterMemory::RegisterMemory(const ShifterConfig& config) : m_alternative(config.alternative) {
    PutLittleEndian(m_stored, reg::kProductId,
                    config.alternative ? contract::kAlternativeProductId : contract::kProductId, 2);
    PutLittleEndian(m_stored, reg::kSerial, config.serial, 4);
    m_stored[reg::kFirmware] = config.firmwareMinor;
    m_stored[reg::kFirmware + 1] = config.firmwareMajor;
    m_stored[H8GainRegister()] = config.storedH8Gain;
    m_stored[SequentialGainRegister()] = config.storedSequentialGain;
    m_stored[reg::kAnalogMode] = config.analogMode;
    for (std::size_t i = 0; i < config.storedH8.size(); ++i) {
        m_stored[reg::kH8Calibration + i] = config.storedH8[i];
    }
    for (std::size_t i = 0; i < config.storedSequential.size(); ++i) {
        m_stored[reg::kSeqCalibration + i] = config.storedSequential[i];
    }
}

std::uint8_t RegisterMemory::H8GainRegister() const {
    return m_alternative ? reg::kH8GainAlt : reg::kH8Gain;
}

std::uint8_t RegisterMemory::SequentialGainRegister() const {
    return m_alternative ? reg::kSeqGainAlt : reg::kSeqGain;
}

Reply RegisterMemory::ReadReply(std::uint8_t r) const {
    Reply reply{};
    reply[0] = contract::kRegisterReplyId;
    // The cast wraps the sum to one byte, so register 0xFF is answered with code 7.
    reply[contract::reply::kCode] = static_cast<std::uint8_t>(r + 8);
    if (r == reg::kProductId)
        reply[contract::reply::kQualifier] = contract::reply::kProductIdQualifier;
    if (r == reg::kFirmware)
        reply[contract::reply::kQualifier] = contract::reply::kFirmwareQualifier;
    const std::size_t width = WidthOf(r);
    // The second condition stops at the last register; reply bytes that get no value stay zero.
    for (std::size_t i = 0; i < width && r + i < m_stored.size(); ++i) {
        reply[contract::reply::kData + i] = m_stored[r + i];
    }
    return reply;
}

bool RegisterMemory::Write(std::uint8_t first, std::span<const std::uint8_t> values) {
    if (values.empty() || first + values.size() > m_stored.size()) return false;
    const std::size_t end = first + values.size();
    for (const auto& ro : kReadOnly) {
        // Overlap of two half-open ranges: a two-byte write starting one register before a
        // read-only value is refused whole, not trimmed.
        if (first < ro.first + ro.length && ro.first < end) return false;
    }
    m_pending.push_back({first, {values.begin(), values.end()}});
    return true;
}

// Applied in queue order, so the later of two writes to one register wins. The version rises even
// when nothing was queued, which costs a reader of it no more than a needless rebuild.
void RegisterMemory::Commit() {
    for (const auto& w : m_pending) {
        for (std::size_t i = 0; i < w.values.size(); ++i) m_stored[w.first + i] = w.values[i];
    }
    m_pending.clear();
    ++m_storedVersion;
}

StoredValues RegisterMemory::StoredSet() const {
    StoredValues v;
    for (std::size_t i = 0; i < v.h8.size(); ++i) v.h8[i] = m_stored[reg::kH8Calibration + i];
    for (std::size_t i = 0; i < v.sequential.size(); ++i) {
        v.sequential[i] = m_stored[reg::kSeqCalibration + i];
    }
    v.h8Gain = m_stored[H8GainRegister()];
    v.sequentialGain = m_stored[SequentialGainRegister()];
    return v;
}

}  // namespace korvex::sim

#pragma once
// The firmware of a shifter described in a few fields: it answers each
// register read with a reply from its register file, keeps register writes
// until a commit stores them, and builds the status reports of its lever.
// A sane shifter by default; a test changes one field to make its case.
#include <array>
#include <cstdint>
#include <vector>

#include "link/product_facts.h"
#include "link/shifter_contract.h"
#include "support/hand_link.h"

namespace korvex::testing {

// A register reply as the shifter sends one: id 2, byte 1 unused, the reply
// code, its qualifier, data bytes from byte 4 on.
inline Report ReplyReport(std::uint8_t code, std::uint8_t qualifier,
                          const std::vector<std::uint8_t>& data = {}) {
    Report r(contract::kMinReportLength, 0);
    r[0] = contract::kRegisterReplyId;
    r[contract::reply::kCode] = code;
    r[contract::reply::kQualifier] = qualifier;
    for (std::size_t i = 0; i < data.size() && contract::reply::kData + i < r.size(); ++i) {
        r[contract::reply::kData + i] = data[i];
    }
    return r;
}

struct ShifterDescription {
    const ProductFacts* product = &kMainProduct;
    std::uint8_t firmwareMajor = 1;
    std::uint8_t firmwareMinor = 2;
    std::uint32_t serial = 117250123;  // 0 or all ones: blank
    // The stored H8 calibration in device order (odd limit, even limit,
    // 1-3, 3-5, 5-7, 2-4, 4-6, 6-R) and the sequential one (down, up).
    std::array<std::uint8_t, 8> h8{170, 86, 150, 110, 70, 150, 110, 70};
    std::array<std::uint8_t, 2> sequential{168, 72};
    std::uint8_t h8Gain = 9;
    std::uint8_t seqGain = 9;
    std::uint8_t analogMode = 1;  // 0 = on
    bool sequentialMode = false;  // the mode switch
    std::uint8_t gain = 9;        // the status reports' gain byte
    bool answers = true;          // false: register reads go unanswered
};

class FakeShifter {
public:
    explicit FakeShifter(const ShifterDescription& d) : m_d(d) { Load(); }

    const ShifterDescription& Description() const { return m_d; }

    // What the device does with one output report; the replies it owes go
    // to reply.
    template <class Reply>
    void Receive(const Report& r, Reply&& reply) {
        namespace cls = contract::cls;
        if (r.size() < 4) return;
        switch (r[1]) {
            case cls::kRegisterRead:
                if (m_d.answers) reply(ReadReply(r[2]));
                break;
            case cls::kRegisterWrite:
                for (std::size_t i = 0; i < r[3] && 4 + i < r.size() && r[2] + i < 256; ++i) {
                    m_pending.push_back({static_cast<std::uint8_t>(r[2] + i), r[4 + i]});
                }
                break;
            case cls::kCommit:
                for (auto [reg, value] : m_pending) m_registers[reg] = value;
                m_pending.clear();
                break;
            default:
                break;
        }
    }

    // The mode switch moved; the gain byte changed (an intensity set took).
    void SetSequentialMode(bool sequential) { m_d.sequentialMode = sequential; }
    void SetGain(std::uint8_t gain) { m_d.gain = gain; }

    // A register's stored byte.
    std::uint8_t Stored(std::uint8_t reg) const { return m_registers[reg]; }
    std::array<std::uint8_t, 8> StoredH8() const { return Block<8>(contract::reg::kH8Calibration); }
    std::array<std::uint8_t, 2> StoredSequential() const {
        return Block<2>(contract::reg::kSeqCalibration);
    }

    // A status report with the lever at x, y (the further points there too),
    // these gates pressed and the mode switch and gain byte of the
    // description.
    Report Status(int x, int y, int gates = 0) const {
        const int buttons = gates | (m_d.sequentialMode ? contract::kSequentialModeBit : 0);
        const auto b = [](int v) { return static_cast<std::uint8_t>(v); };
        return {contract::kStatusReportId,
                b(buttons),
                b(buttons >> 8),
                b(x),
                b(y),
                b(x),
                b(y),
                b(x),
                b(y),
                b(x),
                b(y),
                m_d.gain};
    }

private:
    // Replies carry the register + 8 as their code, the product-ID and
    // firmware reads' qualifier, and the registers from the one read on.
    Report ReadReply(std::uint8_t reg) const {
        namespace rp = contract::reply;
        Report out(contract::kMinReportLength, 0);
        out[0] = contract::kRegisterReplyId;
        out[rp::kCode] = static_cast<std::uint8_t>(reg + 8);
        if (reg == contract::reg::kProductId) out[rp::kQualifier] = rp::kProductIdQualifier;
        if (reg == contract::reg::kFirmware) out[rp::kQualifier] = rp::kFirmwareQualifier;
        for (std::size_t i = 0; rp::kData + i < out.size() && reg + i < 256; ++i) {
            out[rp::kData + i] = m_registers[reg + i];
        }
        return out;
    }

    template <std::size_t N>
    std::array<std::uint8_t, N> Block(std::uint8_t first) const {
        std::array<std::uint8_t, N> out{};
        for (std::size_t i = 0; i < N; ++i) out[i] = m_registers[first + i];
        return out;
    }

    void Load() {
        namespace reg = contract::reg;
        const bool alt = m_d.product->operands == OperandColumn::Alternative;
        const auto put = [this](std::uint8_t first, std::uint32_t value, int bytes) {
            for (int i = 0; i < bytes; ++i) m_registers[first + i] = (value >> (8 * i)) & 0xFF;
        };
        put(reg::kProductId, m_d.product->productId, 2);
        put(reg::kSerial, m_d.serial, 4);
        m_registers[reg::kFirmware] = m_d.firmwareMinor;
        m_registers[reg::kFirmware + 1] = m_d.firmwareMajor;
        for (std::size_t i = 0; i < 8; ++i) m_registers[reg::kH8Calibration + i] = m_d.h8[i];
        for (std::size_t i = 0; i < 2; ++i)
            m_registers[reg::kSeqCalibration + i] = m_d.sequential[i];
        m_registers[alt ? reg::kH8GainAlt : reg::kH8Gain] = m_d.h8Gain;
        m_registers[alt ? reg::kSeqGainAlt : reg::kSeqGain] = m_d.seqGain;
        m_registers[reg::kAnalogMode] = m_d.analogMode;
    }

    ShifterDescription m_d;
    std::array<std::uint8_t, 256> m_registers{};
    std::vector<std::pair<std::uint8_t, std::uint8_t>> m_pending;
};

}  // namespace korvex::testing

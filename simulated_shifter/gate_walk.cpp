#include "simulated_shifter/gate_walk.h"

#include <array>

namespace korvex::sim {

namespace {
constexpr std::array<const char*, 8> kH8{"1", "2", "3", "4", "5", "6", "7", "R"};
constexpr std::array<const char*, 2> kSequential{"-", "+"};
}  // namespace

GateWalk::GateWalk(std::shared_ptr<SimulatedShifter> shifter, std::uint32_t totalMs)
    : m_shifter(std::move(shifter)), m_totalMs(totalMs) {}

void GateWalk::At(std::uint32_t elapsedMs) {
    const bool sequential = m_shifter->SequentialMode();
    const int gates =
        sequential ? static_cast<int>(kSequential.size()) : static_cast<int>(kH8.size());
    // Each gate gets an equal slot of the time, a tenth kept at the end: in
    // over its first third, out at the middle, in neutral the rest.
    const std::uint32_t slot = m_totalMs * 9 / 10 / static_cast<std::uint32_t>(gates);
    const std::uint32_t move = slot / 3;
    while (m_done < 2 * gates) {
        const auto gate = static_cast<std::uint32_t>(m_done / 2);
        const bool in = m_done % 2 == 0;
        const std::uint32_t due = gate * slot + (in ? 0 : slot / 2 + move / 2);
        if (elapsedMs < due) return;
        const char* name = sequential ? kSequential[gate] : kH8[gate];
        m_shifter->MoveLeverToGate(in ? name : "N", move);
        ++m_done;
    }
}

}  // namespace korvex::sim

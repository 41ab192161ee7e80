#pragma once
// The 15-bit generator the gear-zone search draws from in the program.
#include <cstdint>

namespace korvex::zones {

// A linear congruential generator with the classic C library constants,
// never seeded: from state 1 every run draws the same sequence (41, 18467,
// 6334, ...). Defined here, inline, so that the search can take its draws
// without a call per draw.
class Lcg15 {
public:
    constexpr Lcg15() = default;
    constexpr explicit Lcg15(std::uint32_t state) : m_state(state) {}

    // The next draw, 0..32767.
    constexpr int Next() {
        m_state = m_state * 214013u + 2531011u;
        return static_cast<int>((m_state >> 16) & 0x7FFFu);
    }
    constexpr int operator()() { return Next(); }

    // Moves on by n draws at once, as n calls of Next() would, in O(log n):
    // a step is the affine map s -> a s + c modulo 2^32, and two steps of a
    // map are the map (a^2, (a + 1) c), so the powers of two compose.
    constexpr void Discard(std::uint64_t n) {
        std::uint32_t a = 214013u, c = 2531011u;
        for (; n != 0; n >>= 1) {
            if ((n & 1u) != 0) m_state = m_state * a + c;
            c *= a + 1u;
            a *= a;
        }
    }

    constexpr std::uint32_t State() const { return m_state; }
    constexpr void SetState(std::uint32_t state) { m_state = state; }

private:
    std::uint32_t m_state = 1;
};

}  // namespace korvex::zones

// The rules of the report rings, for both ring sizes: empty and full tests,
// one free slot, wrapping indices, slots that never overlap.
#include <gtest/gtest.h>

#include "link/report_ring.h"

namespace korvex {
namespace {

// Runs one set of single-threaded checks against both InputRing and OutputRing. The tests call
// Reset with a slot size first, then move the write index with AdvanceWrite and the read index
// with AdvanceRead, and compare Empty, Full and Count with what those moves imply. Equal indices
// mean empty, so a ring of N slots is full with N - 1 reports waiting. Each test gets its own
// fixture object and therefore its own ring.
template <class Ring>
class RingRules : public ::testing::Test {
protected:
    // The tests reach this through this->, because a typed test's fixture is a dependent base
    // class.
    static constexpr int N = Ring::kSlots;
    Ring ring;
};

using RingTypes = ::testing::Types<InputRing, OutputRing>;
TYPED_TEST_SUITE(RingRules, RingTypes);

TYPED_TEST(RingRules, FreshRingIsEmptyWithZeroedSlots) {
    this->ring.Reset(12);
    EXPECT_TRUE(this->ring.Allocated());
    EXPECT_TRUE(this->ring.Empty());
    EXPECT_FALSE(this->ring.Full());
    EXPECT_EQ(this->ring.Count(), 0);
    for (int i = 0; i < this->N; ++i) {
        auto slot = this->ring.Slot(i);
        ASSERT_EQ(slot.size(), 12u);
        for (auto b : slot) ASSERT_EQ(b, 0);
    }
}

TYPED_TEST(RingRules, FullWithOneSlotFreeAndNotBefore) {
    this->ring.Reset(4);
    // Full is checked before each advance, so it must be false for every count from 0 to N - 2.
    for (int i = 0; i < this->N - 1; ++i) {
        EXPECT_FALSE(this->ring.Full()) << i;
        this->ring.AdvanceWrite();
    }
    EXPECT_TRUE(this->ring.Full());
    EXPECT_FALSE(this->ring.Empty());
    EXPECT_EQ(this->ring.Count(), this->N - 1);
    this->ring.AdvanceRead();
    EXPECT_FALSE(this->ring.Full());
    EXPECT_EQ(this->ring.Count(), this->N - 2);
}

TYPED_TEST(RingRules, IndicesWrapToZeroAndStayInRange) {
    this->ring.Reset(4);
    // Walk both indices twice around the ring, a few reports apart.
    for (int step = 0; step < 2 * this->N; ++step) {
        this->ring.AdvanceWrite();
        // Reading starts at step 3, so three reports stay waiting: after step 3 there were four
        // writes and one read. Between the two advances four are held, so N must be at least 5.
        if (step >= 3) this->ring.AdvanceRead();
        ASSERT_GE(this->ring.WriteIndex(), 0);
        ASSERT_LT(this->ring.WriteIndex(), this->N);
        ASSERT_EQ(this->ring.WriteIndex(), (step + 1) % this->N);
        ASSERT_EQ(this->ring.Count(), std::min(step + 1, 3));
    }
    // Full also when the write index sits just behind a wrapped read index.
    while (!this->ring.Full()) this->ring.AdvanceWrite();
    EXPECT_EQ(TypeParam::Next(this->ring.WriteIndex()), this->ring.ReadIndex());
    EXPECT_EQ(TypeParam::Next(this->N - 1), 0);
}

TYPED_TEST(RingRules, SlotsAreSeparateAndFollowTheIndices) {
    this->ring.Reset(5);
    for (int i = 0; i < this->N - 1; ++i) {
        auto slot = this->ring.ProducerSlot();
        // Every slot is filled before the first is read, so an overlap would show as an earlier
        // slot holding a later number.
        std::fill(slot.begin(), slot.end(), static_cast<std::uint8_t>(i));
        this->ring.AdvanceWrite();
    }
    for (int i = 0; i < this->N - 1; ++i) {
        auto slot = this->ring.ConsumerSlot();
        for (auto b : slot) ASSERT_EQ(b, static_cast<std::uint8_t>(i));
        this->ring.AdvanceRead();
    }
    EXPECT_TRUE(this->ring.Empty());
}

TYPED_TEST(RingRules, ResetForANewLinkDropsWaitingReports) {
    this->ring.Reset(12);
    auto slot = this->ring.ProducerSlot();
    std::fill(slot.begin(), slot.end(), 0xAB);
    this->ring.AdvanceWrite();
    this->ring.AdvanceWrite();
    // Slot 0 still holds 0xAB and two reports wait, so this Reset must clear both indices and
    // bytes while changing the slot size.
    this->ring.Reset(16);
    EXPECT_TRUE(this->ring.Empty());
    EXPECT_EQ(this->ring.WriteIndex(), 0);
    EXPECT_EQ(this->ring.SlotBytes(), 16u);
    for (auto b : this->ring.Slot(0)) EXPECT_EQ(b, 0);

    this->ring.Release();
    EXPECT_FALSE(this->ring.Allocated());
    EXPECT_TRUE(this->ring.Empty());
}

}  // namespace
}  // namespace korvex

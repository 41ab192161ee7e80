// One producer and one consumer thread on a ring, as the reader and the tick
// (or the dialog and the writer) use it. Each report carries its sequence
// number in every byte, so a slot handed over before it was complete, or
// overwritten while unread, shows as a torn or skipped report. Meant to run
// under ThreadSanitizer as well.
#include <gtest/gtest.h>

#include <thread>

#include "link/report_ring.h"

namespace korvex {
namespace {

template <class Ring>
void PassReports(Ring& ring, int reports, std::size_t slotBytes) {
    ring.Reset(slotBytes);
    std::thread producer([&] {
        for (int seq = 0; seq < reports; ++seq) {
            while (ring.Full()) std::this_thread::yield();
            auto slot = ring.ProducerSlot();
            for (std::size_t i = 0; i < slot.size(); ++i) {
                slot[i] = static_cast<std::uint8_t>(seq + static_cast<int>(i));
            }
            ring.AdvanceWrite();
        }
    });
    int torn = 0;
    int outOfOrder = 0;
    for (int expected = 0; expected < reports; ++expected) {
        while (ring.Empty()) std::this_thread::yield();
        auto slot = ring.ConsumerSlot();
        const int seq = slot[0];
        if (seq != (expected & 0xFF)) ++outOfOrder;
        for (std::size_t i = 0; i < slot.size(); ++i) {
            if (slot[i] != static_cast<std::uint8_t>(seq + static_cast<int>(i))) ++torn;
        }
        ring.AdvanceRead();
    }
    producer.join();
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(outOfOrder, 0);
    EXPECT_TRUE(ring.Empty());
}

TEST(RingThreads, InputRingHandsOverEveryReportWholeAndInOrder) {
    InputRing ring;
    PassReports(ring, 50000, 12);
}

TEST(RingThreads, OutputRingHandsOverEveryReportWholeAndInOrder) {
    OutputRing ring;
    PassReports(ring, 50000, 64);
}

}  // namespace
}  // namespace korvex

// One producer and one consumer thread on a ring, as the reader and the tick
// (or the dialog and the writer) use it. Each report carries its sequence
// number in every byte, so a slot handed over before it was complete, or
// overwritten while unread, shows as a torn or skipped report. Meant to run
// under ThreadSanitizer as well.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "link/report_ring.h"

namespace korvex {
namespace {

// How the consumer waits for the next report: spinning, or asleep on the
// ring's wake counter as the writer thread does.
enum class Consumer { Spins, Sleeps };

template <class Ring>
void PassReports(Ring& ring, int reports, std::size_t slotBytes,
                 Consumer consumer = Consumer::Spins) {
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
    std::atomic<bool> done{false};
    std::thread reader([&] {
        for (int expected = 0; expected < reports; ++expected) {
            if (consumer == Consumer::Spins) {
                while (ring.Empty()) std::this_thread::yield();
            } else {
                for (;;) {
                    const std::uint32_t token = ring.WakeToken();
                    if (!ring.Empty()) break;
                    ring.WaitForWake(token);
                }
            }
            auto slot = ring.ConsumerSlot();
            const int seq = slot[0];
            if (seq != (expected & 0xFF)) ++outOfOrder;
            for (std::size_t i = 0; i < slot.size(); ++i) {
                if (slot[i] != static_cast<std::uint8_t>(seq + static_cast<int>(i))) ++torn;
            }
            ring.AdvanceRead();
        }
        done = true;
    });
    // A lost wake-up leaves the consumer asleep with reports waiting (and
    // the producer spinning on a full ring): it shows as a rescue here
    // rather than as a test that never ends.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const bool rescued = !done;
    while (!done) {
        ring.WakeConsumer();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    producer.join();
    reader.join();
    EXPECT_FALSE(rescued) << "the consumer slept through a hand-over";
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

TEST(RingThreads, SleepingConsumerIsWokenByEveryHandOver) {
    OutputRing ring;
    PassReports(ring, 50000, 64, Consumer::Sleeps);
}

TEST(RingThreads, WakeConsumerEndsAWaitWithNothingHandedOver) {
    OutputRing ring;
    ring.Reset(12);
    std::atomic<bool> woke{false};
    const std::uint32_t token = ring.WakeToken();
    std::thread consumer([&] {
        ring.WaitForWake(token);
        woke = true;
    });
    ring.WakeConsumer();
    consumer.join();  // would never return without the wake
    EXPECT_TRUE(woke);
    EXPECT_TRUE(ring.Empty());
    // A token taken before a wake never puts the consumer to sleep.
    ring.WaitForWake(token);
}

}  // namespace
}  // namespace korvex

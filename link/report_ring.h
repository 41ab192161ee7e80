#pragma once
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "platform/address_wait.h"

namespace korvex {

// Fixed ring of N report slots shared by exactly one producer thread and one
// consumer thread, without locks. The producer owns the slot at the write
// index until it advances that index; the consumer owns the slot at the read
// index until it advances that one. Index stores are release and index loads
// acquire, so a slot's bytes are complete before the other side can see it.
// Each index is stored once per advance, already reduced mod N.
//
// Empty: read == write. Full: (write + 1) mod N == read, so at most N - 1
// reports wait and one slot always stays free.
//
// A consumer with nothing to do may sleep until the producer hands over a
// slot (WakeToken, then WaitForWake); AdvanceWrite and WakeConsumer wake it.
// The wake-up is a futex (WaitOnAddress on Windows: platform/address_wait.h)
// on a counter of its own, not a lock: neither side ever waits for the other
// to leave the ring. The wake call to the kernel is
// made only while a consumer sleeps: the input ring's consumer (the tick)
// never does, and a call per report would cost 1,000 a second.
//
// A consumer that empties the ring only every so often says when it has
// done so (NoteDrained); a producer that batches can then hand over just
// before the next time (LastDrained, steady clock).
//
// A report the producer had to drop because the ring was full is counted
// (CountOverflow, producer side only), so a loss is never silent; the count
// is stored release and loaded acquire like the indices.
template <int N>
class ReportRing {
public:
    static constexpr int kSlots = N;

    // Makes every slot slotBytes long and zero-filled, and sets both indices
    // to 0. Only while no thread uses the ring.
    void Reset(std::size_t slotBytes) {
        m_slotBytes = slotBytes;
        m_bytes.assign(slotBytes * N, 0);
        ClearCounts();
    }
    // Frees the slots. Only while no thread uses the ring.
    void Release() {
        m_bytes.clear();
        m_bytes.shrink_to_fit();
        m_slotBytes = 0;
        ClearCounts();
    }
    bool Allocated() const { return m_slotBytes != 0; }
    std::size_t SlotBytes() const { return m_slotBytes; }

    static constexpr int Next(int index) { return (index + 1) % N; }

    int WriteIndex() const { return m_write.load(std::memory_order_acquire); }
    int ReadIndex() const { return m_read.load(std::memory_order_acquire); }

    bool Empty() const { return ReadIndex() == WriteIndex(); }
    bool Full() const { return Next(WriteIndex()) == ReadIndex(); }
    int Count() const { return (WriteIndex() - ReadIndex() + N) % N; }

    std::span<std::uint8_t> Slot(int index) {
        return {m_bytes.data() + static_cast<std::size_t>(index) * m_slotBytes, m_slotBytes};
    }

    // Producer side: the slot at the write index, then hand it over.
    std::span<std::uint8_t> ProducerSlot() { return Slot(m_write.load(std::memory_order_relaxed)); }
    void AdvanceWrite() {
        m_write.store(Next(m_write.load(std::memory_order_relaxed)), std::memory_order_release);
        WakeConsumer();
    }

    // Producer side: one report dropped because the ring was full.
    void CountOverflow() {
        m_overflows.store(m_overflows.load(std::memory_order_relaxed) + 1,
                          std::memory_order_release);
    }
    // Any thread: reports dropped since the last Reset.
    std::uint64_t Overflows() const { return m_overflows.load(std::memory_order_acquire); }

    // Any thread: ends a consumer's WaitForWake (a stop request uses it).
    void WakeConsumer() {
        // Sequentially consistent with the sleeper's count and its look at
        // the bell: either this sees the sleeper counted, or the sleeper
        // sees the bell rung and does not sleep.
        m_bell.fetch_add(1, std::memory_order_seq_cst);
        if (m_sleepers.load(std::memory_order_seq_cst) != 0) WakeAllWaiting(m_bell);
    }
    // Consumer side: take a token, then look at the ring; WaitForWake(token)
    // returns at once if a slot was handed over or WakeConsumer ran since the
    // token was taken, and otherwise sleeps until one of them does.
    std::uint32_t WakeToken() const { return m_bell.load(std::memory_order_acquire); }
    void WaitForWake(std::uint32_t token) const {
        m_sleepers.fetch_add(1, std::memory_order_seq_cst);
        WaitWhileEqual(m_bell, token);
        m_sleepers.fetch_sub(1, std::memory_order_seq_cst);
    }

    // Consumer side: the slot at the read index, then give it back.
    std::span<std::uint8_t> ConsumerSlot() { return Slot(m_read.load(std::memory_order_relaxed)); }
    void AdvanceRead() {
        m_read.store(Next(m_read.load(std::memory_order_relaxed)), std::memory_order_release);
    }

    // Consumer side: it has taken what it wanted for now.
    void NoteDrained() {
        m_drained.store(std::chrono::steady_clock::now().time_since_epoch().count(),
                        std::memory_order_release);
    }
    // Producer side: when the consumer last said so; the clock's epoch when
    // it has not since the last Reset.
    std::chrono::steady_clock::time_point LastDrained() const {
        return std::chrono::steady_clock::time_point(
            std::chrono::steady_clock::duration(m_drained.load(std::memory_order_acquire)));
    }

private:
    // Both indices, the overflow count and the last drain back to 0; only
    // while no thread uses the ring.
    void ClearCounts() {
        m_write.store(0, std::memory_order_relaxed);
        m_read.store(0, std::memory_order_relaxed);
        m_overflows.store(0, std::memory_order_relaxed);
        m_drained.store(0, std::memory_order_relaxed);
    }

    std::vector<std::uint8_t> m_bytes;
    std::size_t m_slotBytes = 0;
    std::atomic<int> m_write{0};
    std::atomic<int> m_read{0};
    std::atomic<std::uint32_t> m_bell{0};    // counts hand-overs and wake requests
    mutable std::atomic<int> m_sleepers{0};  // consumers inside WaitForWake
    std::atomic<std::uint64_t> m_overflows{0};
    std::atomic<std::chrono::steady_clock::rep> m_drained{0};  // consumer's last drain
};

using InputRing = ReportRing<256>;
using OutputRing = ReportRing<64>;

}  // namespace korvex

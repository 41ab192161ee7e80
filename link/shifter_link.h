#pragma once
// One link to one shifter, the same for the window's dialog and for a
// command-line action: which listed device is a shifter, opening it (report
// lengths, rings, transport), queueing rows of the command catalogue, taking
// the input reports, the store groups, and closing (the shifter's own gain
// back, mode off, threads joined, device closed).
//
// What a report means to its owner (the dialog's tick, a session's wait for
// replies) stays with the owner; the link only moves and queues them. Owned
// and called by one thread, the user-interface thread of its owner; only the
// transport's threads run beside it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "link/commands.h"
#include "link/link_transport.h"
#include "link/output_queue.h"
#include "link/report_ring.h"
#include "platform/clock.h"
#include "platform/hid_host.h"

namespace korvex {

// ---- finding a shifter -----------------------------------------------------

enum class DeviceVerdict {
    Shifter,       // take it
    OtherDevice,   // another vendor or product that slipped through
    UnusablePath,  // a shifter whose path is empty or too long to remember
};
DeviceVerdict JudgeDevice(const HidDeviceInfo& device);

// The attached shifters the program may take, in enumeration order.
std::vector<HidDeviceInfo> FindShifters(HidHost& host);

// ---- store groups ------------------------------------------------------------

// One step of a store group: a catalogue row, or a pause of the owner's
// thread while the writer sends what is queued.
struct StoreStep {
    Command row;
    std::uint32_t pauseMs = 0;  // a pause instead of a row when not 0

    static constexpr StoreStep Pause(std::uint32_t ms) { return {Command::Commit, ms}; }
};

// The values a store group takes its rows' variable bytes from.
struct StoreValues {
    int gain = 0;                   // CurrentGain rows
    std::array<int, 8> calib{};     // CalibDeviceOrder rows (device order)
    std::array<int, 2> seqBound{};  // SeqBoundaries rows (down, up)
};

namespace store {
// A finished H8 calibration.
inline constexpr std::array<StoreStep, 4> kH8{{{Command::H8GainStore},
                                               {Command::H8RegisterQ},
                                               {Command::H8CalibrationWrite},
                                               {Command::Commit}}};
// A finished sequential calibration.
inline constexpr std::array<StoreStep, 4> kSequential{{{Command::SeqGainStore},
                                                       {Command::SeqRegisterI},
                                                       {Command::SeqBoundariesWrite},
                                                       {Command::Commit}}};
// Apply in the H8 fine-tune step: the commit gets the shifter to itself.
inline constexpr std::array<StoreStep, 4> kH8FineTune{{{Command::H8CalibrationWrite},
                                                       StoreStep::Pause(100),
                                                       {Command::Commit},
                                                       StoreStep::Pause(100)}};
// Apply in the sequential fine-tune step.
inline constexpr std::array<StoreStep, 2> kSequentialFineTune{
    {{Command::SeqBoundariesWrite}, {Command::Commit}}};
}  // namespace store

// The H8 values row is left out of every store group while the odd and even
// limits are equal: that block is what "nothing measured" looks like (both
// 0), never a calibration, and the shifter keeps what it holds.
constexpr bool StoresH8Values(const std::array<int, 8>& calib) { return calib[0] != calib[1]; }

// ---- the link ----------------------------------------------------------------

enum class OpenStatus {
    Opened,
    CannotOpen,        // the host could not open the path (error says why)
    PermissionDenied,  // present, but this user may not open it
    InUse,             // another program holds the shifter (error names it)
    ReportsTooShort,   // shorter than the bytes the program reads and writes
    ReportsTooLong,    // longer than any device can describe: a broken descriptor
};

struct OpenOutcome {
    OpenStatus status = OpenStatus::CannotOpen;
    std::string error;  // the host's words when it could not open
    std::size_t inputLength = 0;
    std::size_t outputLength = 0;
};

// What a store group does after a row that could not be queued.
enum class GroupFailure { GoOn, Stop };

// How the owner hears of each command the link queues (its diagnostics).
struct CommandListener {
    // Before the report goes on the ring.
    std::function<void(Command, const BuiltCommand&)> building;
    // After: queued, or why not.
    std::function<void(Command, const BuiltCommand&, QueueResult)> queued;
};

class ShifterLink {
public:
    using TransportMaker = std::function<std::unique_ptr<LinkTransport>()>;

    // Pause between the gain restore and the mode switch off, and after the
    // mode switch off, when a link closes.
    static constexpr std::uint32_t kRestorePauseMs = 50;
    static constexpr std::uint32_t kModeOffPauseMs = 100;
    // After those pauses the writer still gets this long to send the last
    // reports before it is stopped.
    static constexpr std::uint32_t kWriterWaitMs = 1000;
    static constexpr std::uint32_t kWriterPollMs = 2;

    explicit ShifterLink(Clock& clock) : m_clock(clock) {}
    // Stops and joins the transport (no last commands).
    ~ShifterLink();
    ShifterLink(const ShifterLink&) = delete;
    ShifterLink& operator=(const ShifterLink&) = delete;

    void SetListener(CommandListener listener) { m_listener = std::move(listener); }

    // Opens path on host and checks its report lengths; only then stops a
    // transport still running from an earlier link, resets both rings to the
    // new lengths, makes the transport and starts it on them. Nothing of an
    // earlier link changes when the device is not taken.
    OpenOutcome Open(HidHost& host, const std::string& path, const TransportMaker& makeTransport,
                     std::function<void()> onDeviceLost);
    // Rings of the given lengths with neither device nor transport: a link
    // whose reports the caller moves itself (tests, benchmarks, fuzzing).
    void OpenRingsOnly(std::size_t inputLength, std::size_t outputLength);

    // Queues one catalogue row for the product with the row's values.
    QueueResult QueueCommand(Command row, const ProductFacts& product,
                             std::initializer_list<int> values = {});
    QueueResult QueueCommand(Command row, const ProductFacts& product, std::span<const int> values);
    // Queues one raw report (class and operands).
    QueueResult QueueReport(std::uint8_t reportClass, std::span<const std::uint8_t> operands);
    // Queues a store group; afterRow runs after each row queued. False when
    // a row could not be queued; the rest is still tried (the window's
    // groups) or, with Stop, left out so no commit follows a lost write.
    bool QueueGroup(std::span<const StoreStep> group, const StoreValues& values,
                    const ProductFacts& product, const std::function<void(Command)>& afterRow = {},
                    GroupFailure onFailure = GroupFailure::GoOn);

    // Hands every waiting input report, oldest first, to take, then gives its
    // slot back.
    template <class Take>
    void DrainInput(Take&& take) {
        while (m_ppInputRing.Allocated() && !m_ppInputRing.Empty()) {
            take(std::span<const std::uint8_t>(m_ppInputRing.ConsumerSlot()));
            m_ppInputRing.AdvanceRead();
        }
    }

    // The same, but beforeLast runs (and may pause) before the report that is
    // the last one present when it is reached, and the drain ends with it:
    // what arrives meanwhile waits for the next drain.
    template <class Take, class BeforeLast>
    void DrainInput(Take&& take, BeforeLast&& beforeLast) {
        while (m_ppInputRing.Allocated() && !m_ppInputRing.Empty()) {
            const bool last =
                InputRing::Next(m_ppInputRing.ReadIndex()) == m_ppInputRing.WriteIndex();
            if (last) beforeLast();
            take(std::span<const std::uint8_t>(m_ppInputRing.ConsumerSlot()));
            m_ppInputRing.AdvanceRead();
            if (last) return;
        }
    }

    // Input reports dropped because the input ring was full, counted since
    // the last call (or since this link opened): how many, and the link's
    // whole count so far. Zero new ones when nothing was lost.
    struct InputLoss {
        std::uint64_t since = 0;
        std::uint64_t total = 0;
    };
    InputLoss TakeInputLoss() {
        const std::uint64_t total = m_ppInputRing.Overflows();
        const InputLoss loss{total - m_nReportedOverflows, total};
        m_nReportedOverflows = total;
        return loss;
    }

    // Waits (pauses on the clock) while a running transport has reports
    // left to send, at most maxMs. True when nothing is left.
    bool AwaitWriter(std::uint32_t maxMs);

    // Ends the link. With a farewell the shifter first gets its own stored
    // gain back (when given), then, 50 ms later, its mode switched off; 100 ms
    // after that and once the writer has sent both (or kWriterWaitMs has
    // passed), the transport is stopped and joined and the device closed.
    // The rings stay as they are. Safe to repeat.
    struct Farewell {
        std::optional<std::uint8_t> storedGain;
        const ProductFacts* product = &kMainProduct;
    };
    void Close(std::optional<Farewell> farewell);
    // Frees the ring slots. Only after Close.
    void ReleaseRings();

    HidDevice* Device() const { return m_hDevice.get(); }
    LinkTransport* Transport() const { return m_transport.get(); }
    InputRing& Input() { return m_ppInputRing; }
    OutputRing& Output() { return m_ppOutputRing; }
    const InputRing& Input() const { return m_ppInputRing; }
    const OutputRing& Output() const { return m_ppOutputRing; }
    std::size_t InputReportLength() const { return m_nInputReportLength; }
    std::size_t OutputReportLength() const { return m_nOutputReportLength; }

private:
    void StopTransport();

    Clock& m_clock;
    CommandListener m_listener;
    std::unique_ptr<HidDevice> m_hDevice;        // the opened device
    std::unique_ptr<LinkTransport> m_transport;  // reader and writer
    std::size_t m_nInputReportLength = 0;        // report lengths of the link
    std::size_t m_nOutputReportLength = 0;
    InputRing m_ppInputRing;
    OutputRing m_ppOutputRing;
    std::uint64_t m_nReportedOverflows = 0;  // the input ring's, told so far
};

}  // namespace korvex

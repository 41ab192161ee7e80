/*
 * Finds the game controller collections that belong to a shifter's device, opens each for reading
 * and turns their input reports into a list of timed changes. Each readable collection has a
 * thread that reads a report, decodes it and puts the changes in a ring; Take, on the caller's
 * side, empties the rings and tells whether the collections are still present. The ring and one
 * atomic flag carry everything from the thread to the caller, and the decoder belongs to the
 * thread once it runs. Collections that cannot be opened or decoded stay listed with an error and
 * have no reader.
 */
#include "winhid/hid_game_view.h"

// clang-format off
#include "platform/windows_api_win32.h"
// mingw's HID headers declare no C linkage.
extern "C" {
#include <hidsdi.h>
#include <hidpi.h>
}
// clang-format on

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "link/report_ring.h"
#include "platform/system_error_text_win32.h"
#include "platform/wide_text_win32.h"
#include "winhid/game_collections.h"
#include "winhid/handle.h"
#include "winhid/joystick_decoder.h"
#include "winhid/win_hid_host.h"

namespace korvex::winhid {

namespace {

// A change in a ring slot: kind, control, value.
constexpr std::size_t kSlotBytes = 1 + 2 + 4;
using ChangeRing = ReportRing<512>;

// Byte 0 holds the kind, bytes 1 to 2 the control and bytes 3 to 6 the value; memcpy is used
// because offsets 1 and 3 are not aligned for their types. Control 2 with value 1 is stored as 02
// 00 and 01 00 00 00 after the kind byte. Got relies on the same layout.
void Put(std::span<std::uint8_t> slot, const ControlChange& c) {
    slot[0] = static_cast<std::uint8_t>(c.kind);
    std::memcpy(slot.data() + 1, &c.control, 2);
    std::memcpy(slot.data() + 3, &c.value, 4);
}

ControlChange Got(std::span<const std::uint8_t> slot) {
    ControlChange c;
    c.kind = static_cast<GameControlKind>(slot[0]);
    std::memcpy(&c.control, slot.data() + 1, 2);
    std::memcpy(&c.value, slot.data() + 3, 4);
    return c;
}

// One collection, read on its own thread. The thread is joined before the
// handles, the decoder and the ring it uses go.
class CollectionReader {
public:
    CollectionReader(HANDLE device, std::unique_ptr<JoystickDecoder> decoder)
        : m_device(device), m_decoder(std::move(decoder)) {
        m_readEvent.h = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        m_stopEvent.h = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        m_ring.Reset(kSlotBytes);
    }
    ~CollectionReader() {
        if (m_thread.joinable()) {
            // The stop event is manual-reset, so it stays set and ends either wait in Run: the one
            // for a read and the pause after a failed one.
            SetEvent(m_stopEvent.h);
            m_thread.join();
        }
    }
    // The thread keeps a pointer to this object, so it must stay at one address.
    CollectionReader(const CollectionReader&) = delete;
    CollectionReader& operator=(const CollectionReader&) = delete;

    // A failed CreateEventW shows up here as an invalid handle; no thread is started then, and the
    // destructor has nothing to join.
    bool Start() {
        if (!m_readEvent.Valid() || !m_stopEvent.Valid()) return false;
        m_thread = std::thread([this] { Run(); });
        return true;
    }

    // Consumer side: what has arrived, then whether the collection is still
    // there.
    bool Take(std::uint32_t nowMs, std::uint16_t node, std::vector<GameChange>& out) {
        // Gone is stored after the last change, so it is read first.
        const bool gone = m_gone.load(std::memory_order_acquire);
        // Every change drained in one call gets that call's nowMs, not the time its report
        // arrived.
        while (!m_ring.Empty()) {
            const ControlChange c = Got(m_ring.ConsumerSlot());
            m_ring.AdvanceRead();
            out.push_back({nowMs, node, c.kind, c.control, c.value});
        }
        return !gone;
    }

private:
    void Run() {
        std::vector<std::uint8_t> buffer(std::max<std::size_t>(m_decoder->InputReportLength(), 1));
        std::vector<ControlChange> changes;
        bool behind = false;  // changes were dropped: the whole state is owed
        for (;;) {
            OVERLAPPED overlapped{};
            overlapped.hEvent = m_readEvent.h;
            // A manual-reset event stays set after a finished read; once cleared, it can only
            // signal the new one.
            ResetEvent(m_readEvent.h);
            DWORD n = 0;
            bool read = ReadFile(m_device.h, buffer.data(), static_cast<DWORD>(buffer.size()),
                                 nullptr, &overlapped) != 0;
            DWORD error = read ? ERROR_SUCCESS : GetLastError();
            // A read that finishes at once also sets its event, so both cases go through the same
            // wait and take their byte count from GetOverlappedResult.
            if (read || error == ERROR_IO_PENDING) {
                const HANDLE waits[2] = {m_readEvent.h, m_stopEvent.h};
                if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) {
                    // The buffer and the OVERLAPPED belong to the read until
                    // it has ended.
                    CancelIoEx(m_device.h, &overlapped);
                    GetOverlappedResult(m_device.h, &overlapped, &n, TRUE);
                    return;
                }
                read = GetOverlappedResult(m_device.h, &overlapped, &n, FALSE) != 0;
                error = read ? ERROR_SUCCESS : GetLastError();
            }
            if (!read) {
                if (StatusOfError(error) == HidStatus::Disconnected) {
                    // The release store pairs with the acquire load in Take: a consumer that sees
                    // the flag also sees the changes put in the ring before it.
                    m_gone.store(true, std::memory_order_release);
                    return;
                }
                // A failing read is tried again, not in a tight loop.
                if (WaitForSingleObject(m_stopEvent.h, 100) == WAIT_OBJECT_0) return;
                continue;
            }
            changes.clear();
            // Decoding goes on while behind, which keeps the decoder's state current although the
            // report's own changes are not passed on.
            m_decoder->Decode({buffer.data(), n}, changes);
            if (behind) {
                // Once there is room, the whole state replaces what was lost.
                if (ChangeRing::kSlots - 1 - m_ring.Count() <
                    static_cast<int>(m_decoder->Buttons().size() + m_decoder->Axes().size())) {
                    // State appends at most one change per button and axis, so 32 buttons and 8
                    // axes wait for 40 free slots.
                    continue;
                }
                changes.clear();
                m_decoder->State(changes);
                behind = false;
            }
            for (const ControlChange& c : changes) {
                if (m_ring.Full()) {
                    m_ring.CountOverflow();
                    // Decode has already stored the dropped values as known: an axis that moved to
                    // 40 and stays there would not be reported again, hence the whole state later.
                    behind = true;
                    break;
                }
                Put(m_ring.ProducerSlot(), c);
                m_ring.AdvanceWrite();
            }
        }
    }

    Handle m_device;
    std::unique_ptr<JoystickDecoder> m_decoder;
    Handle m_readEvent;
    Handle m_stopEvent;
    ChangeRing m_ring;
    std::atomic<bool> m_gone{false};
    std::thread m_thread;  // last: joined before the members above go
};

// The two vectors run in parallel: entry i of m_readers feeds entry i of m_nodes, and i is the
// node number in the changes. Add therefore pushes to both, with a null reader for a collection
// that cannot be read.
class HidGameView final : public GameView {
public:
    explicit HidGameView(const std::string& hidPath) {
        for (const GameCollection& c : FindGameCollections(hidPath)) Add(c);
    }

    const std::vector<GameNode>& Nodes() const override { return m_nodes; }

    bool Take(std::uint32_t nowMs, std::vector<GameChange>& out) override {
        bool present = true;
        for (std::size_t i = 0; i < m_readers.size(); ++i) {
            // The loop goes on after a collection is found gone, so the other rings are still
            // emptied. A null reader does not count as gone, and a view without readers returns
            // true.
            if (m_readers[i] && !m_readers[i]->Take(nowMs, static_cast<std::uint16_t>(i), out)) {
                present = false;
            }
        }
        return present;
    }

private:
    void Add(const GameCollection& c) {
        GameNode node;
        node.name = c.name.empty() ? "HID game controller" : c.name;
        node.nodes = c.usage == 5 ? "HID gamepad" : "HID joystick";
        node.path = c.path;
        std::unique_ptr<CollectionReader> reader;
        // Read only, every sharing allowed: never exclusive.
        HANDLE device = CreateFileW(win32::WideFromUtf8(c.path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_OVERLAPPED, nullptr);
        if (device == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            node.readable = false;
            node.error = error == ERROR_ACCESS_DENIED
                             ? "no permission to read " + c.path
                             : c.path + ": " + win32::SystemErrorText(error);
        } else {
            auto decoder = std::make_unique<JoystickDecoder>();
            PHIDP_PREPARSED_DATA data = nullptr;
            std::string why;
            if (!HidD_GetPreparsedData(device, &data)) {
                why =
                    "cannot read the report descriptor: " + win32::SystemErrorText(GetLastError());
            } else {
                // The decoder owns the data from here, loaded or not.
                decoder->Load(data, why);
            }
            if (!why.empty()) {
                // No reader owns the handle yet, so it is closed by hand; the decoder frees any
                // preparsed data it was given.
                CloseHandle(device);
                node.readable = false;
                node.error = c.path + ": " + why;
            } else {
                // The lists are copied before the decoder moves into the reader.
                node.buttons = decoder->Buttons();
                node.axes = decoder->Axes();
                // From here the reader owns the device handle and closes it, also when Start
                // fails.
                reader = std::make_unique<CollectionReader>(device, std::move(decoder));
                if (!reader->Start()) {
                    node.readable = false;
                    // The text is made before the reset, whose CloseHandle calls could change the
                    // last error.
                    node.error = c.path + ": " + win32::SystemErrorText(GetLastError());
                    reader.reset();
                }
            }
        }
        m_nodes.push_back(std::move(node));
        m_readers.push_back(std::move(reader));
    }

    std::vector<GameNode> m_nodes;
    std::vector<std::unique_ptr<CollectionReader>> m_readers;
};

}  // namespace

std::unique_ptr<GameView> HidGameViewSource::Open(const std::string& hidPath) {
    return std::make_unique<HidGameView>(hidPath);
}

}  // namespace korvex::winhid

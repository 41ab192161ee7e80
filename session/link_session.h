#pragma once
// One link to one shifter for a command-line action, on the same ShifterLink
// as the dialog (finding, opening, queueing, store groups, closing). What the
// session adds is what a terminal action needs: waiting, with a time-out,
// for the replies it asked for, and the values those replies carry.
//
// Single-threaded use: every call comes from one thread (the program's main
// thread); only the transfer threads run beside it.
#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "link/commands.h"
#include "link/register_reply.h"
#include "link/shifter_link.h"
#include "link/shifter_record.h"
#include "platform/clock.h"
#include "platform/diagnostics.h"
#include "platform/hid_host.h"

namespace korvex::session {

// The attached shifters in enumeration order (paths the dialog would take).
using korvex::FindShifters;

class LinkSession {
public:
    // diag may be null. timeoutMs bounds every wait for replies. Each link's
    // transport comes from makeTransport (the transfer threads when empty; a
    // virtual-time pump in a headless run).
    LinkSession(HidHost& host, Clock& clock, Diagnostics* diag, std::uint32_t timeoutMs = 2000,
                ShifterLink::TransportMaker makeTransport = {});
    ~LinkSession();
    LinkSession(const LinkSession&) = delete;
    LinkSession& operator=(const LinkSession&) = delete;

    // Opens the device at path, starts the threads and asks the product ID.
    // False (and Error()) when it cannot be opened or does not answer.
    bool Open(const std::string& path);
    // Firmware version and serial number.
    bool ReadIdentity();
    // Takes the shifter over as a link start does: reads both stored gains
    // (so Close can give the right one back) and switches the mode on.
    bool TakeOver();
    // Reads the stored calibration blocks, gains and analog mode afresh;
    // out gets them (the record holds them too).
    bool ReadStored(StoredSet& out);
    // Writes every stored value in the store groups (register writes closed
    // by a commit) and waits until the writer has sent them. The H8 group
    // (analog mode, H8 gain, H8 block) goes first, then the sequential one
    // (sequential gain and boundaries).
    bool WriteStored(const StoredSet& values);
    // Reads the status reports for ms without taking the shifter over, so
    // that the firmware keeps its game-controller reports as games get them:
    // status gets each report's button word, step runs after each poll.
    // False when the shifter went (Error()) or an interruption was asked
    // (Interrupted()).
    bool Watch(std::uint32_t ms, const std::function<void(std::uint16_t buttons)>& status,
               const std::function<void()>& step);
    // Gain restore and mode off when the session took the shifter over; then
    // stops the threads and closes the device. Safe to repeat.
    void Close();

    bool IsOpen() const { return m_link.Device() != nullptr; }
    // Who the shifter is and what it holds, as this link has read it.
    const ShifterRecord& Record() const { return m_record; }
    // Plain words for the last failure.
    const std::string& Error() const { return m_error; }
    bool PermissionDenied() const { return m_permissionDenied; }
    // The mode switch position from the status reports (false until seen).
    bool SequentialMode() const { return m_sequential; }
    // A wait ended because an interruption was requested.
    bool Interrupted() const { return m_interrupted; }
    // Store groups of the last WriteStored queued whole: Close sends what of
    // them is still waiting, commit included, so after Close the shifter
    // holds exactly these groups' values (0, 1: the H8 group, 2: both).
    int StoreGroupsQueued() const { return m_groupsQueued; }
    // Store groups of the last WriteStored the device took whole, every
    // report of them written (0, 1: the H8 group, 2: both); what an unplug
    // left is known only of these.
    int StoreGroupsConfirmed() const { return m_groupsConfirmed; }
    // The device went while the link was open.
    bool Lost() const { return m_lost.load(std::memory_order_acquire); }

private:
    bool Fail(std::string message);
    bool Interrupt();
    bool Unplugged();
    bool Queue(Command row, std::initializer_list<int> values = {});
    // Drains the input ring: status reports give the mode, replies fill
    // the record.
    void Pump();
    // Pumps until the replies of parts (record:: and stored:: bits) have
    // come since this call.
    bool WaitForReplies(unsigned parts, const std::string& what);
    // Pumps until done() holds, the time-out passes, the device goes or (when
    // interruptible) an interruption is requested.
    bool WaitFor(const std::function<bool()>& done, const std::string& what,
                 bool interruptible = true);
    bool WaitForWriter(bool interruptible = true);
    // Waits until the writer has sent a group queued when failedWrites
    // writes had failed; counts it confirmed when none of its writes failed.
    bool SendGroup(std::uint64_t failedWrites);
    std::uint64_t FailedWrites() const;
    void Line(const std::string& text);
    bool Queued(Command row, QueueResult result);

    HidHost& m_host;
    Clock& m_clock;
    Diagnostics* m_diag;
    std::uint32_t m_timeoutMs;
    ShifterLink::TransportMaker m_makeTransport;

    ShifterLink m_link;
    std::atomic<bool> m_lost{false};

    ShifterRecord m_record;
    std::string m_error;
    bool m_permissionDenied = false;
    bool m_tookOver = false;
    bool m_interrupted = false;
    int m_groupsQueued = 0;
    int m_groupsConfirmed = 0;
    bool m_statusSeen = false;
    std::function<void(std::uint16_t)> m_onStatus;  // during Watch
    bool m_sequential = false;

    // The parts replies answered since the last wait for replies began.
    unsigned m_answered = 0;
};

}  // namespace korvex::session

#pragma once
// The stored gains of the two modes as this link has read them from the
// shifter, and what waits for them. A stored gain is never sent before this
// link has read it: a live gain restore waits for the stored gain of its
// mode, the dual intensity set (alternative product) for both.
#include <cstdint>
#include <optional>

namespace korvex {

class StoredGains {
public:
    // The reads a retry must send again.
    struct Reads {
        bool h8 = false;
        bool sequential = false;
    };
    // What a stored gain's arrival lets go, to be done in this order.
    struct Arrival {
        std::optional<std::uint8_t> restore;  // a live gain restore
        std::optional<int> intensity;         // the dual intensity set
        bool stopQuery = false;               // nothing waits: the query timer goes
    };

    // A new link has read nothing and nothing waits on it. The registers keep
    // the previous link's values until this link reads them.
    void NewLink();
    // The link closes: nothing waits any more. True when the query timer
    // was armed and must be killed.
    bool StopWaiting();

    // A reply carrying the stored gain of a mode.
    void Take(bool sequential, std::uint8_t value);
    bool Known(bool sequential) const { return sequential ? m_bSeqGainRegRead : m_bH8GainRegRead; }
    std::uint8_t Value(bool sequential) const {
        return sequential ? m_bySeqGainReg : m_byH8GainReg;
    }

    // The close gives a stored gain back only while the registers hold what
    // the shifter stores: a store, an apply or a restore makes them stale.
    bool Valid() const { return m_bGainRegsValid; }
    void MarkStale() { m_bGainRegsValid = false; }

    void AwaitRestore(bool sequential) {
        (sequential ? m_bRestoreAwaitsSeq : m_bRestoreAwaitsH8) = true;
    }
    bool RestoreAwaits(bool sequential) const {
        return sequential ? m_bRestoreAwaitsSeq : m_bRestoreAwaitsH8;
    }
    void AwaitBoth(int intensity) { m_nPendingIntensity = intensity; }
    // The program sent its own intensity on this link: the close must give
    // the shifter its stored gain back, read or not yet.
    void NoteOwnIntensity() { m_bOwnIntensity = true; }
    bool OwnIntensitySent() const { return m_bOwnIntensity; }
    // The dual intensity set waiting, -1 none.
    int PendingIntensity() const { return m_nPendingIntensity; }

    // The query timer: true when it was not armed yet (the caller sets it).
    bool Arm();
    bool QueryArmed() const { return m_bGainQueryArmed; }
    // The query timer fired: it is disarmed; the reads still awaited.
    Reads Retry();
    // After Take: what waited and may go now, in the mode the shifter is in.
    Arrival Arrive(bool sequentialMode);

private:
    bool m_bGainRegsValid = false;
    std::uint8_t m_byH8GainReg = 0;
    std::uint8_t m_bySeqGainReg = 0;
    bool m_bH8GainRegRead = false;  // this link has read the stored H8 gain
    bool m_bSeqGainRegRead = false;
    int m_nPendingIntensity = -1;
    bool m_bRestoreAwaitsH8 = false;
    bool m_bRestoreAwaitsSeq = false;
    bool m_bGainQueryArmed = false;
    bool m_bOwnIntensity = false;
};

}  // namespace korvex

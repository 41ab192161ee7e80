/*
 * Holds gain writes back until this link has read the stored gains they depend on. Callers
 * register a wait, Take records a reply, and Arrive then hands out what may go. The query timer
 * itself is the caller's; only its armed flag is kept here.
 */
#include "link/stored_gains.h"

namespace korvex {

// Leaves the query flag as it is: were it still set, the next Arm would return false.
void StoredGains::NewLink() {
    m_bH8GainRegRead = false;
    m_bSeqGainRegRead = false;
    m_nPendingIntensity = -1;
    m_bRestoreAwaitsH8 = false;
    m_bRestoreAwaitsSeq = false;
    m_bOwnIntensity = false;
}

bool StoredGains::StopWaiting() {
    m_nPendingIntensity = -1;
    m_bRestoreAwaitsH8 = false;
    m_bRestoreAwaitsSeq = false;
    const bool armed = m_bGainQueryArmed;
    m_bGainQueryArmed = false;
    return armed;
}

void StoredGains::Take(bool sequential, std::uint8_t value) {
    if (sequential) {
        m_bySeqGainReg = value;
        m_bSeqGainRegRead = true;
    } else {
        m_byH8GainReg = value;
        m_bH8GainRegRead = true;
    }
    m_bGainRegsValid = true;
}

bool StoredGains::Arm() {
    if (m_bGainQueryArmed) return false;
    m_bGainQueryArmed = true;
    return true;
}

StoredGains::Reads StoredGains::Retry() {
    m_bGainQueryArmed = false;
    // With intensity 5 pending and only the H8 gain read, this gives {false, true}.
    return {!m_bH8GainRegRead && (m_nPendingIntensity >= 0 || m_bRestoreAwaitsH8),
            !m_bSeqGainRegRead && (m_nPendingIntensity >= 0 || m_bRestoreAwaitsSeq)};
}

StoredGains::Arrival StoredGains::Arrive(bool sequentialMode) {
    Arrival a;
    if (m_bRestoreAwaitsH8 && m_bH8GainRegRead && !sequentialMode) a.restore = m_byH8GainReg;
    if (m_bRestoreAwaitsSeq && m_bSeqGainRegRead && sequentialMode) a.restore = m_bySeqGainReg;
    // The read alone ends the wait, so a restore for the mode not in use is dropped, not kept for
    // later.
    if (m_bH8GainRegRead) m_bRestoreAwaitsH8 = false;
    if (m_bSeqGainRegRead) m_bRestoreAwaitsSeq = false;
    if (m_nPendingIntensity >= 0 && m_bH8GainRegRead && m_bSeqGainRegRead) {
        a.intensity = m_nPendingIntensity;
        m_nPendingIntensity = -1;
    }
    if (m_nPendingIntensity < 0 && !m_bRestoreAwaitsH8 && !m_bRestoreAwaitsSeq &&
        m_bGainQueryArmed) {
        a.stopQuery = true;
        m_bGainQueryArmed = false;
    }
    return a;
}

}  // namespace korvex

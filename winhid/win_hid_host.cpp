/*
 * Finds HID collections by vendor and product id, opens one as a device and moves reports through
 * overlapped I/O. Open reads the report lengths through a query handle, takes the lock, and only
 * then opens the handle for transfers; one WinHidDevice keeps the lock, that handle and the
 * lengths for its life. Read and Write share the handle but wait on separate events. A failure
 * that means the device is gone sets a flag both check first, so later calls return Disconnected
 * at once. A stop request ends a waiting read as a time-out and holds until ResumeReads.
 */
#include "winhid/win_hid_host.h"

// clang-format off
#include "platform/windows_api_win32.h"
#include <setupapi.h>
// mingw's HID headers declare no C linkage.
extern "C" {
#include <hidsdi.h>
#include <hidpi.h>
}
// clang-format on

#include <algorithm>
#include <atomic>
#include <memory>

#include "link/read_interrupt.h"
#include "platform/system_error_text_win32.h"
#include "platform/wide_text_win32.h"
#include "winhid/handle.h"
#include "winhid/hid_interfaces.h"
#include "winhid/shifter_lock.h"

namespace korvex::winhid {

namespace {

// Both lengths are in bytes and count the leading id byte, so a 64-byte payload gives 65.
// usesReportIds decides whether Write keeps the caller's first byte.
struct Caps {
    std::size_t input = 0;
    std::size_t output = 0;
    bool usesReportIds = false;
};

// On false, error holds the reason and caps is unchanged. Once got, the preparsed data must be
// freed on each way out, but not before numbered has run, which still reads it.
bool ReadCaps(HANDLE device, Caps& caps, std::string& error) {
    PHIDP_PREPARSED_DATA data = nullptr;
    if (!HidD_GetPreparsedData(device, &data)) {
        error = "cannot read the report descriptor: " + win32::SystemErrorText(GetLastError());
        return false;
    }
    HIDP_CAPS c{};
    const NTSTATUS got = HidP_GetCaps(data, &c);
    if (got != HIDP_STATUS_SUCCESS) {
        HidD_FreePreparsedData(data);
        error = "cannot read the report lengths";
        return false;
    }
    caps.input = c.InputReportByteLength;
    caps.output = c.OutputReportByteLength;
    // Any report with an id means every report has one.
    auto numbered = [&](HIDP_REPORT_TYPE type, USHORT count) {
        if (count == 0) return false;
        std::vector<HIDP_VALUE_CAPS> values(count);
        // n goes in as the room in the array and comes back as the number filled, so only the
        // first n entries are looked at.
        USHORT n = count;
        if (HidP_GetValueCaps(type, values.data(), &n, data) != HIDP_STATUS_SUCCESS) return false;
        return std::any_of(values.begin(), values.begin() + n,
                           [](const HIDP_VALUE_CAPS& v) { return v.ReportID != 0; });
    };
    caps.usesReportIds = numbered(HidP_Input, c.NumberInputValueCaps) ||
                         numbered(HidP_Output, c.NumberOutputValueCaps);
    HidD_FreePreparsedData(data);
    return true;
}

class WinHidDevice final : public HidDevice, public ReadInterrupt {
public:
    WinHidDevice(std::unique_ptr<ShifterLock> lock, HANDLE device, const Caps& caps)
        : m_lock(std::move(lock)), m_device(device), m_caps(caps) {
        // All three events are manual-reset and start unset. A wait does not clear them, so a stop
        // stays up until ResumeReads, and Read and Write reset their own event before each
        // transfer.
        m_readEvent.h = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        m_writeEvent.h = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        m_stopEvent.h = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        m_readBuffer.resize(std::max<std::size_t>(caps.input, 1));
    }
    ~WinHidDevice() override {
        // The buffer and the OVERLAPPED belong to the pending read until it
        // has ended.
        if (m_readPending) {
            CancelIoEx(m_device.h, &m_readOverlapped);
            DWORD n = 0;
            // CancelIoEx only asks for the end; TRUE makes this call wait until the read has
            // really finished.
            GetOverlappedResult(m_device.h, &m_readOverlapped, &n, TRUE);
        }
    }

    // The constructor cannot return a failure, so Open asks here before it hands the device out.
    bool Ready() const {
        return m_readEvent.Valid() && m_writeEvent.Valid() && m_stopEvent.Valid();
    }

    std::size_t InputReportLength() const override { return m_caps.input; }
    std::size_t OutputReportLength() const override { return m_caps.output; }

    HidIo Read(std::span<std::uint8_t> buf, int timeoutMs) override {
        if (m_gone.load(std::memory_order_acquire)) return {HidStatus::Disconnected, 0};
        if (buf.empty()) return {HidStatus::Error, 0};
        if (m_interrupted.load(std::memory_order_acquire)) return {HidStatus::Timeout, 0};
        if (!m_readPending) {
            m_readOverlapped = {};
            m_readOverlapped.hEvent = m_readEvent.h;
            ResetEvent(m_readEvent.h);
            if (!ReadFile(m_device.h, m_readBuffer.data(), static_cast<DWORD>(m_readBuffer.size()),
                          nullptr, &m_readOverlapped)) {
                const DWORD error = GetLastError();
                if (error != ERROR_IO_PENDING) return Failed(error);
            }
            // Set also when ReadFile finished at once: its event is signalled then too, so the
            // wait below returns immediately and one path collects both kinds of result.
            m_readPending = true;
        }
        const HANDLE waits[2] = {m_readEvent.h, m_stopEvent.h};
        // A negative time-out waits without limit for a report or a stop; 0 only looks.
        const DWORD wait = timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs);
        // When both events are set the lower index wins, so a report that came together with a
        // stop is still delivered. A stop alone gives WAIT_OBJECT_0 + 1 and returns as a time-out.
        const DWORD woke = WaitForMultipleObjects(2, waits, FALSE, wait);
        if (woke != WAIT_OBJECT_0) return {HidStatus::Timeout, 0};
        DWORD n = 0;
        // The read has ended whether it succeeded or not: after a failure the next call must start
        // a new one, and the destructor has nothing to cancel.
        m_readPending = false;
        if (!GetOverlappedResult(m_device.h, &m_readOverlapped, &n, FALSE)) {
            return Failed(GetLastError());
        }
        // Byte 0 is the report id, 0 when the device numbers none, as the
        // program wants it.
        const std::size_t bytes = std::min<std::size_t>(n, buf.size());
        // A longer report is cut to buf: with 65 bytes read and room for 16, the last 49 are lost,
        // as the next read reuses m_readBuffer.
        std::copy_n(m_readBuffer.begin(), bytes, buf.begin());
        return {HidStatus::Ok, bytes};
    }

    void InterruptReads() override {
        // The flag turns away reads that start later; the event wakes one that is already waiting.
        // Either alone would miss the other case.
        m_interrupted.store(true, std::memory_order_release);
        SetEvent(m_stopEvent.h);
    }
    void ResumeReads() override {
        m_interrupted.store(false, std::memory_order_release);
        ResetEvent(m_stopEvent.h);
    }

    HidIo Write(std::span<const std::uint8_t> report) override {
        if (m_gone.load(std::memory_order_acquire)) return {HidStatus::Disconnected, 0};
        if (report.empty() || report.size() > m_caps.output) return {HidStatus::Error, 0};
        // Windows takes exactly the output report's length, the id byte
        // first (0 for a device without numbered reports).
        std::vector<std::uint8_t> whole(m_caps.output, 0);
        // With an output length of 65, a 10-byte report goes out with 55 zeros after it.
        std::copy(report.begin(), report.end(), whole.begin());
        if (!m_caps.usesReportIds) whole[0] = 0;
        OVERLAPPED overlapped{};
        overlapped.hEvent = m_writeEvent.h;
        ResetEvent(m_writeEvent.h);
        if (!WriteFile(m_device.h, whole.data(), static_cast<DWORD>(whole.size()), nullptr,
                       &overlapped)) {
            const DWORD error = GetLastError();
            if (error != ERROR_IO_PENDING) return Failed(error);
        }
        // A write the device never takes must not hold the writer for ever.
        if (WaitForSingleObject(m_writeEvent.h, kWriteWaitMs) != WAIT_OBJECT_0) {
            CancelIoEx(m_device.h, &overlapped);
        }
        DWORD n = 0;
        // TRUE waits for a cancelled write to end, because whole and overlapped live on this stack
        // frame and Windows uses them until then. A write that completed just before the cancel
        // still counts as sent; a cancelled one fails with ERROR_OPERATION_ABORTED, which Failed
        // turns into Timeout.
        if (!GetOverlappedResult(m_device.h, &overlapped, &n, TRUE)) {
            return Failed(GetLastError());
        }
        // wine counts the report without its id byte.
        if (n + 1 < whole.size()) return {HidStatus::Error, n};
        // For an output length of 65, a count of 64 or 65 gets here and 63 does not. The caller
        // gets its own length back, not the padded one.
        return {HidStatus::Ok, report.size()};
    }

private:
    static constexpr DWORD kWriteWaitMs = 1000;

    // An aborted transfer was cancelled, not broken, so it counts as a time-out. Disconnected is
    // final: m_gone is not cleared again, and a replugged device needs a new Open.
    HidIo Failed(DWORD error) {
        const HidStatus status =
            error == ERROR_OPERATION_ABORTED ? HidStatus::Timeout : StatusOfError(error);
        if (status == HidStatus::Disconnected) m_gone.store(true, std::memory_order_release);
        return {status, 0};
    }

    std::unique_ptr<ShifterLock> m_lock;  // released after the handle closes
    Handle m_device;
    Caps m_caps;
    Handle m_readEvent;
    Handle m_writeEvent;
    Handle m_stopEvent;
    // The reader thread's own.
    OVERLAPPED m_readOverlapped{};
    std::vector<std::uint8_t> m_readBuffer;
    bool m_readPending = false;
    std::atomic<bool> m_interrupted{false};
    std::atomic<bool> m_gone{false};
};

}  // namespace

HidStatus StatusOfError(unsigned long error) {
    switch (error) {
        case ERROR_DEVICE_NOT_CONNECTED:
        case ERROR_ACCESS_DENIED:
        case ERROR_GEN_FAILURE:
        case ERROR_BAD_COMMAND:
            return HidStatus::Disconnected;
        default:
            return HidStatus::Error;
    }
}

std::vector<HidDeviceInfo> WinHidHost::Enumerate(std::uint16_t vendorId, std::uint16_t productId) {
    std::vector<HidDeviceInfo> found;
    ForEachHidInterface([&](const std::wstring& path, unsigned long) {
        Handle device(OpenForQuery(path));
        if (!device.Valid()) return;
        HIDD_ATTRIBUTES attributes{};
        attributes.Size = sizeof attributes;
        if (!HidD_GetAttributes(device.h, &attributes)) return;
        if (attributes.VendorID != vendorId || attributes.ProductID != productId) return;
        // A shifter's joystick collection has its ids too.
        std::uint16_t page = 0, usage = 0;
        // A collection whose usage cannot be read stays in the list; only a page known to be 0x01
        // drops it.
        if (TopLevelUsage(device.h, page, usage) && GameCollectionUsage(page)) return;
        found.push_back(
            HidDeviceInfo{win32::Utf8FromWide(path), attributes.VendorID, attributes.ProductID});
    });
    return found;
}

HidOpenResult WinHidHost::Open(const std::string& path) {
    HidOpenResult result;
    const std::wstring wide = win32::WideFromUtf8(path);
    if (wide.empty()) {
        result.error = "not a device path: " + path;
        return result;
    }
    Caps caps;
    {
        Handle query(OpenForQuery(wide));
        if (!query.Valid()) {
            result.error = path + ": " + win32::SystemErrorText(GetLastError());
            return result;
        }
        std::string why;
        if (!ReadCaps(query.h, caps, why)) {
            result.error = path + ": " + why;
            return result;
        }
    }
    // With an output length of 0 Write would refuse every report, since even one byte is too long.
    if (caps.input == 0 || caps.output == 0) {
        result.error = path + " has no input or no output report";
        return result;
    }

    // One program per shifter: refused before anything is sent to it.
    ShifterLock::Refusal refused;
    std::unique_ptr<ShifterLock> lock = ShifterLock::Take(path, refused);
    if (!lock) {
        result.inUse = refused.inUse;
        result.error = refused.message;
        return result;
    }

    // The overlapped flag is what lets reads and writes wait on events with a time-out and be in
    // progress together on one handle.
    HANDLE device =
        CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (device == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // At open this code means missing rights; StatusOfError takes the same code from a read or
        // write as an unplug.
        if (error == ERROR_ACCESS_DENIED) {
            result.permissionDenied = true;
            result.error = "no permission to open " + path;
        } else {
            result.error = "cannot open " + path + ": " + win32::SystemErrorText(error);
        }
        return result;
    }
    // The device owns the lock and the handle from here, so the early return below gives up both.
    // On the returns above, the local lock is released as it leaves scope.
    auto opened = std::make_unique<WinHidDevice>(std::move(lock), device, caps);
    if (!opened->Ready()) {
        result.error = "cannot open " + path + ": " + win32::SystemErrorText(GetLastError());
        return result;
    }
    result.device = std::move(opened);
    return result;
}

// page and usage are written only on success, so a caller must test the result before using them.
bool TopLevelUsage(void* device, std::uint16_t& page, std::uint16_t& usage) {
    PHIDP_PREPARSED_DATA data = nullptr;
    if (!HidD_GetPreparsedData(device, &data)) return false;
    HIDP_CAPS caps{};
    const bool read = HidP_GetCaps(data, &caps) == HIDP_STATUS_SUCCESS;
    HidD_FreePreparsedData(data);
    if (!read) return false;
    page = caps.UsagePage;
    usage = caps.Usage;
    return true;
}

std::string SerialNumber(const std::string& path) {
    Handle device(OpenForQuery(win32::WideFromUtf8(path)));
    if (!device.Valid()) return {};
    // The longest string USB allows, and its end.
    wchar_t text[128] = {};
    // The size passed is one character short of the array: 254 of 256 bytes, as wchar_t is two
    // bytes on Windows. text[127] thus stays zero and ends even a full-length string.
    if (!HidD_GetSerialNumberString(device.h, text, sizeof text - sizeof text[0])) return {};
    return win32::Utf8FromWide(text);
}

}  // namespace korvex::winhid

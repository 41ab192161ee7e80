#pragma once
// The dialog's link to a shifter: whether one was found, the device of the
// open link and its path (kept from link to link), the product it answered
// as and its firmware (what the link's commands and the panel go by), and
// why a shifter present could not be linked. What the shifter holds, as the
// backups need it, is the dialog's ShifterRecord.
#include <cstdint>
#include <memory>
#include <string>

#include "link/product_facts.h"
#include "platform/hid_host.h"

namespace korvex {

class LinkedShifter {
public:
    bool Found() const { return m_bDeviceFound; }
    void SetFound(bool found) { m_bDeviceFound = found; }
    // Non-null while a link is open.
    const HidDeviceInfo* Device() const { return m_pDevice.get(); }
    void SetDevice(std::unique_ptr<HidDeviceInfo> device) { m_pDevice = std::move(device); }
    const std::string& Path() const { return m_szDevicePath; }
    void SetPath(std::string path) { m_szDevicePath = std::move(path); }
    // The product id the shifter answered with, 0 before it answered.
    std::uint16_t BootPid() const { return m_wBootPID; }
    void SetBootPid(std::uint16_t pid) { m_wBootPID = pid; }
    // The facts of the product it answered as; the main product's before.
    const ProductFacts& Product() const { return FactsOfProduct(m_wBootPID); }
    // -1 before the shifter answered.
    int FirmwareVersion() const { return m_nFirmwareVersion; }
    void SetFirmwareVersion(int version) { m_nFirmwareVersion = version; }
    // Plain words for the user when a shifter is present but cannot be
    // linked (for example no permission on its node); empty otherwise.
    const std::string& LinkProblem() const { return m_strLinkProblem; }
    void SetLinkProblem(std::string words) { m_strLinkProblem = std::move(words); }

private:
    bool m_bDeviceFound = false;
    std::unique_ptr<HidDeviceInfo> m_pDevice;
    std::string m_szDevicePath;
    std::uint16_t m_wBootPID = 0;
    int m_nFirmwareVersion = -1;
    std::string m_strLinkProblem;
};

}  // namespace korvex

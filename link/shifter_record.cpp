/*
 * Sorts a decoded register reply into a shifter's record: identity replies are stored here, the
 * others go to the StoredSet base, and the bit either path yields is merged into known.
 */
#include "link/shifter_record.h"

#include "link/serial_text.h"

namespace korvex {

std::string ShifterRecord::SerialText() const { return SerialDisplay(serial); }

unsigned ShifterRecord::Take(const RegisterReply& r) {
    unsigned part = 0;
    switch (r.kind) {
        case ReplyKind::ProductId:
            productId = static_cast<std::uint16_t>(r.value);
            part = record::kProduct;
            break;
        case ReplyKind::Firmware:
            firmware = static_cast<int>(r.value);
            part = record::kFirmware;
            break;
        case ReplyKind::Serial:
            serial = r.value;
            part = record::kSerial;
            break;
        default:
            part = StoredSet::Take(r);
            break;
    }
    known |= part;
    return part;
}

// Each half is masked to a byte: 2563 is 10 * 256 + 3 and gives "10.3".
std::string FirmwareText(int version) {
    return std::to_string((version >> 8) & 0xFF) + "." + std::to_string(version & 0xFF);
}

}  // namespace korvex

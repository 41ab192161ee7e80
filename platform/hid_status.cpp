/*
 * Gives each HidStatus a fixed name, which the stream operator also prints, so both kinds of
 * output agree.
 */
#include <ostream>

#include "platform/hid_host.h"

namespace korvex {

const char* HidStatusName(HidStatus status) {
    switch (status) {
        case HidStatus::Ok:
            return "Ok";
        case HidStatus::Timeout:
            return "Timeout";
        case HidStatus::Disconnected:
            return "Disconnected";
        case HidStatus::Error:
            return "Error";
    }
    // Reached only by a value cast from outside the enumerators.
    return "unknown";
}

std::ostream& operator<<(std::ostream& out, HidStatus status) {
    return out << HidStatusName(status);
}

}  // namespace korvex

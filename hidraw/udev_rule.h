#pragma once
#include <string_view>

namespace korvex::hid {

// The rule that gives the logged-in local user access to the shifter's
// hidraw node (an ACL through "uaccess"; never a world-writable mode). Its
// file name sorts before 73-seat-late.rules, which applies the tag.
constexpr std::string_view kUdevRuleFileName = "70-korvex-shifter.rules";
constexpr std::string_view kUdevRule =
    "# Korvex Shifter: let the user at the seat open the shifter's HID node.\n"
    "SUBSYSTEM==\"hidraw\", ATTRS{idVendor}==\"3a5e\", ATTRS{idProduct}==\"c17b\", "
    "TAG+=\"uaccess\"\n";

}  // namespace korvex::hid

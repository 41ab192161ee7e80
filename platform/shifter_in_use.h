#pragma once
// The refusal when another program holds the shifter, the same words on
// every platform.
#include <optional>
#include <string>

namespace korvex {

// "The shifter at PATH is in use by another korvex-tool (process PID)", or by
// another program named holderName, or by another program when the holder is
// not known.
std::string InUseMessage(const std::string& path, std::optional<long> holder,
                         const std::string& holderName);

}  // namespace korvex

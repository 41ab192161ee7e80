#pragma once
#include <string_view>

namespace korvex {

// Sink of diagnostic lines. Each call carries one formatted text exactly as
// the program wrote it (usually ending in '\n'). User-interface thread, and
// the link's threads for their own failure lines.
class Diagnostics {
public:
    virtual ~Diagnostics() = default;
    virtual void OutputDebugString(std::string_view text) = 0;
};

}  // namespace korvex

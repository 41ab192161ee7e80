#pragma once
// UTF-8 as the program checks it wherever text comes from outside.
#include <cstddef>
#include <string_view>

namespace korvex {

// The length of the valid UTF-8 sequence starting at s[i] (1 to 4), or 0
// when none starts there: ASCII counts as 1; a continuation byte, an
// overlong form, a surrogate, a code point above U+10FFFF or a sequence cut
// short by the end of s as 0.
std::size_t Utf8SequenceLength(std::string_view s, std::size_t i);

}  // namespace korvex

#pragma once
// Writing a whole file so that a reader sees either the old contents or the
// new, never half of them: a temporary file in the same folder, flushed to
// disk, then renamed over the target.
#include <string>

namespace korvex::cli {

// Empty on success, else plain words naming what failed.
std::string WriteFileSafely(const std::string& path, const std::string& contents);

}  // namespace korvex::cli

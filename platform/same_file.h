#pragma once
// Whether two names given by the user lead to one file, so that a run never
// writes over a file it reads or writes under another name.
#include <string>

namespace korvex {

// True when a and b are the same text, name the same existing file (hard
// links and symbolic links included), or would create the same file: the
// same place once "." and "..", repeated slashes and the symbolic links of
// the folders that exist are resolved. An empty name is no file.
bool SameFile(const std::string& a, const std::string& b);

// True when the open descriptor fd (standard input or output, say) is the
// existing file name leads to.
bool SameFileAsDescriptor(int fd, const std::string& name);

}  // namespace korvex

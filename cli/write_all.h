#pragma once
// Writing a whole buffer to a file descriptor, across short writes and
// interrupted ones.
#include <string_view>

namespace korvex::cli {

// False with errno set when the file system refuses part of it.
bool WriteAll(int fd, std::string_view data);

}  // namespace korvex::cli

/*
 * Tells whether a descriptor and a name lead to one file by device and inode; failed lookups count
 * as different.
 */
#include <sys/stat.h>

#include "platform/same_file.h"

namespace korvex {

bool SameFileAsDescriptor(int fd, const std::string& name) {
    if (name.empty()) return false;
    struct stat open {
    }, named{};
    return ::fstat(fd, &open) == 0 && ::stat(name.c_str(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

}  // namespace korvex

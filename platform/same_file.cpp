#include "platform/same_file.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace korvex {

namespace fs = std::filesystem;

namespace {

// Where a name leads: a symbolic link to nothing yet followed to the file it
// would create, then the links and dots of the existing part resolved, the
// rest as written. Empty when that cannot be worked out.
fs::path Place(const std::string& name) {
    std::error_code ec;
    fs::path place = fs::absolute(name, ec);
    if (ec) return {};
    for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(place, ec)); ++hops) {
        const fs::path target = fs::read_symlink(place, ec);
        if (ec) return {};
        place = target.is_absolute() ? target : place.parent_path() / target;
    }
    place = fs::weakly_canonical(place, ec);
    if (ec) return {};
    place = place.lexically_normal();
    // "folder/name/" and "folder/name" are one place.
    if (!place.has_filename() && place.has_parent_path()) place = place.parent_path();
    return place;
}

}  // namespace

bool SameFile(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) return false;
    if (a == b) return true;
    struct stat x {
    }, y{};
    const bool aExists = ::stat(a.c_str(), &x) == 0;
    const bool bExists = ::stat(b.c_str(), &y) == 0;
    if (aExists && bExists) return x.st_dev == y.st_dev && x.st_ino == y.st_ino;
    // One exists and the other does not: two files, whatever the names.
    if (aExists != bExists) return false;
    const fs::path pa = Place(a);
    return !pa.empty() && pa == Place(b);
}

bool SameFileAsDescriptor(int fd, const std::string& name) {
    if (name.empty()) return false;
    struct stat open {
    }, named{};
    return ::fstat(fd, &open) == 0 && ::stat(name.c_str(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

}  // namespace korvex

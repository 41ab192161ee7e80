#include "platform/same_file.h"

#include <filesystem>
#include <system_error>

#include "platform/utf8_path.h"

namespace korvex {

namespace fs = std::filesystem;

namespace {

// Where a name leads: a symbolic link to nothing yet followed to the file it
// would create, then the links and dots of the existing part resolved, the
// rest as written. Empty when that cannot be worked out.
fs::path Place(const std::string& name) {
    std::error_code ec;
    fs::path place = fs::absolute(PathFromUtf8(name), ec);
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
    const fs::path pathA = PathFromUtf8(a), pathB = PathFromUtf8(b);
    std::error_code ec;
    const bool aExists = fs::exists(pathA, ec);
    const bool bExists = fs::exists(pathB, ec);
    // Device and inode on Linux, volume serial and file index on Windows
    // (whose stat has no inode numbers: 0 for every file).
    if (aExists && bExists) return fs::equivalent(pathA, pathB, ec) && !ec;
    // One exists and the other does not: two files, whatever the names.
    if (aExists != bExists) return false;
    const fs::path pa = Place(a);
    return !pa.empty() && pa == Place(b);
}

}  // namespace korvex

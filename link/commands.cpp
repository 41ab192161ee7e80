// Checks the catalogue's shape once, at compile time, so a row typed in the
// wrong place or a value range that runs past byte 11 cannot build.
#include "link/commands.h"

namespace korvex {
namespace {

constexpr bool RowsInOrder() {
    for (std::size_t i = 0; i < kCommandCatalogue.size(); ++i) {
        if (static_cast<std::size_t>(kCommandCatalogue[i].id) != i + 1) return false;
    }
    return true;
}

constexpr bool RowsFitTheReport() {
    for (const auto& row : kCommandCatalogue) {
        if (row.fixedCount > row.fixed.size()) return false;
        if (row.valueCount == 0) continue;
        if (row.firstValueByte < 2 + row.fixedCount) return false;  // would overwrite fixed bytes
        if (row.firstValueByte + row.valueCount > kCommandBytes) return false;
    }
    return true;
}

static_assert(RowsInOrder(), "catalogue rows must be listed by their number");
static_assert(RowsFitTheReport(), "a row's bytes must fit bytes 2 to 11 without overlap");
static_assert(BuildCommand(Command::H8CalibrationWrite, kMainProduct, {-5, 300}).Bytes()[4] == 0);
static_assert(BuildCommand(Command::H8CalibrationWrite, kMainProduct, {-5, 300}).Bytes()[5] == 255);

}  // namespace
}  // namespace korvex

#include "cli/backup_order.h"

#include <algorithm>
#include <set>
#include <tuple>

namespace korvex::cli {

namespace {

// The digits at s[at, at + n) as a number; nullopt if any is not a digit.
std::optional<int> Digits(std::string_view s, std::size_t at, std::size_t n) {
    int v = 0;
    for (std::size_t i = at; i < at + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return std::nullopt;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

int DaysIn(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// "YYYYMMDDTHHMMSSZ", a real time.
bool IsStem(std::string_view s) {
    if (s.size() != 16 || s[8] != 'T' || s[15] != 'Z') return false;
    const auto year = Digits(s, 0, 4), month = Digits(s, 4, 2), day = Digits(s, 6, 2);
    const auto hour = Digits(s, 9, 2), minute = Digits(s, 11, 2), second = Digits(s, 13, 2);
    if (!year || !month || !day || !hour || !minute || !second) return false;
    if (*year < 1970 || *month < 1 || *month > 12) return false;
    if (*day < 1 || *day > DaysIn(*year, *month)) return false;
    return *hour <= 23 && *minute <= 59 && *second <= 59;
}

auto Key(const BackupEntry& e) { return std::tie(e.sequence, e.parsed.stem, e.parsed.number); }

}  // namespace

std::optional<BackupName> ParseBackupName(std::string_view name) {
    constexpr std::string_view kExt = ".json";
    if (name.size() < 16 + kExt.size() || !name.ends_with(kExt)) return std::nullopt;
    const std::string_view stem = name.substr(0, 16);
    if (!IsStem(stem)) return std::nullopt;
    const std::string_view rest = name.substr(16, name.size() - 16 - kExt.size());
    BackupName parsed{std::string(stem), 1};
    if (rest.empty()) return parsed;
    // "-N": N from 2, no leading zero, at most kMaxBackupsPerSecond.
    if (rest.size() < 2 || rest.size() > 6 || rest[0] != '-' || rest[1] == '0') return std::nullopt;
    const auto n = Digits(rest, 1, rest.size() - 1);
    if (!n || *n < 2 || *n > kMaxBackupsPerSecond) return std::nullopt;
    parsed.number = *n;
    return parsed;
}

std::string BackupFileName(std::string_view stem, long number) {
    // Appended piece by piece: GCC 12's -Wrestrict misreads "a" + b + "c" here.
    std::string name(stem);
    if (number > 1) {
        name += '-';
        name += std::to_string(number);
    }
    name += ".json";
    return name;
}

std::string BackupStem(std::string_view utc) {
    std::string stem;
    for (char c : utc) {
        if (c != '-' && c != ':') stem.push_back(c);
    }
    return IsStem(stem) ? stem : std::string();
}

void SortNewestFirst(std::vector<BackupEntry>& entries) {
    std::sort(entries.begin(), entries.end(),
              [](const BackupEntry& a, const BackupEntry& b) { return Key(a) > Key(b); });
}

std::uint64_t NextSequence(const std::vector<BackupEntry>& entries) {
    std::uint64_t highest = 0;
    for (const BackupEntry& e : entries) highest = std::max(highest, e.sequence);
    return highest + 1;
}

std::vector<std::string> BackupsToPrune(const std::vector<BackupEntry>& newestFirst,
                                        std::size_t keepNewest, std::string_view kept) {
    std::vector<std::string> pruned;
    if (newestFirst.size() <= keepNewest) return pruned;
    // Oldest first from here, to tell the first of each day. A clock that
    // went back puts days out of order, so every day seen counts.
    std::set<std::string> days;
    for (auto it = newestFirst.rbegin(); it != newestFirst.rend() - keepNewest; ++it) {
        const std::string day = it->parsed.stem.substr(0, 8);
        if (days.insert(day).second || it->name == kept) continue;
        pruned.push_back(it->name);
    }
    return pruned;
}

}  // namespace korvex::cli

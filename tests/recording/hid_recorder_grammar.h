#pragma once
// A check of hid-recorder's text format as its documentation describes it,
// written apart from the program's own reader so the two cannot share a
// mistake: "#" comments, "D: <device>", "R: <size> <bytes>", "N: <name>",
// "P: <phys>", "I: <bus> <vendor> <product>" (hexadecimal) and
// "E: <seconds>.<microseconds> <size> <bytes>", bytes as two lower-case
// hexadecimal digits each, sizes in decimal matching the bytes that follow.
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace korvex::testing {

inline std::string SlurpText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Empty when the line is valid, else why not.
inline std::string HidRecorderLineFault(const std::string& line) {
    static const std::regex comment(R"(#.*)");
    static const std::regex device(R"(D: [0-9]+)");
    static const std::regex descriptor(R"(R: ([0-9]+)((?: [0-9a-f]{2})*))");
    static const std::regex text(R"([NP]: [^\r\n]*)");
    static const std::regex identity(R"(I: [0-9a-f]{1,4} [0-9a-f]{1,4} [0-9a-f]{1,4})");
    static const std::regex event(R"(E: [0-9]+\.[0-9]{6} ([0-9]+)((?: [0-9a-f]{2})*))");
    std::smatch m;
    if (std::regex_match(line, comment) || std::regex_match(line, device) ||
        std::regex_match(line, text) || std::regex_match(line, identity)) {
        return "";
    }
    if (std::regex_match(line, m, descriptor) || std::regex_match(line, m, event)) {
        const std::size_t bytes = m[2].str().size() / 3;
        if (std::stoul(m[1].str()) != bytes) return "the size does not match the bytes";
        return "";
    }
    return "not a hid-recorder line";
}

// The first line of a file that is not valid ("" when all are), with the
// order the tools need: a device's R: line before its events.
inline std::string HidRecorderFileFault(const std::string& file) {
    std::istringstream in(file);
    bool descriptor = false;
    int n = 0;
    for (std::string line; std::getline(in, line);) {
        ++n;
        const std::string fault = HidRecorderLineFault(line);
        if (!fault.empty()) return "line " + std::to_string(n) + ": " + fault + ": " + line;
        if (line.rfind("R:", 0) == 0) descriptor = true;
        if (line.rfind("E:", 0) == 0 && !descriptor) {
            return "line " + std::to_string(n) + ": an event before any R: line";
        }
    }
    if (!descriptor) return "no R: line";
    return "";
}

}  // namespace korvex::testing

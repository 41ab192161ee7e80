#include "cli/calibration_file.h"

#include <ctime>
#include <nlohmann/json.hpp>

#include "link/shifter_contract.h"

namespace korvex::cli {

namespace {

using Json = nlohmann::ordered_json;
using session::kH8ValueNames;
using session::kSeqValueNames;

std::string ProductIdText(std::uint16_t id) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%04X", id);
    return buf;
}

void PutValues(Json& j, const session::StoredSet& v) {
    Json h8 = Json::object();
    for (std::size_t i = 0; i < kH8ValueNames.size(); ++i) h8[kH8ValueNames[i]] = v.h8[i];
    Json seq = Json::object();
    for (std::size_t i = 0; i < kSeqValueNames.size(); ++i) {
        seq[kSeqValueNames[i]] = v.sequential[i];
    }
    j["h8"] = h8;
    j["sequential"] = seq;
    j["gains"] = Json{{"h8", v.h8Gain}, {"sequential", v.sequentialGain}};
    j["analog_mode"] = v.analogModeOn;
}

// A refusal of the file, with the field it is about.
struct Refused {
    std::string message;
};

const Json& Member(const Json& parent, const std::string& where, const std::string& key) {
    const std::string name = where.empty() ? key : where + "." + key;
    if (!parent.is_object())
        throw Refused{(where.empty() ? "the file" : where) + " is not an object"};
    const auto it = parent.find(key);
    if (it == parent.end()) throw Refused{name + " is missing"};
    return *it;
}

std::int64_t Integer(const Json& parent, const std::string& where, const std::string& key,
                     std::int64_t lo, std::int64_t hi) {
    const std::string name = where.empty() ? key : where + "." + key;
    const Json& v = Member(parent, where, key);
    if (!v.is_number_integer()) throw Refused{name + " is not a whole number"};
    const auto n = v.get<std::int64_t>();
    if (n < lo || n > hi) {
        throw Refused{name + " is " + std::to_string(n) + ", outside " + std::to_string(lo) + ".." +
                      std::to_string(hi)};
    }
    return n;
}

int Byte(const Json& parent, const std::string& where, const std::string& key) {
    return static_cast<int>(Integer(parent, where, key, 0, 255));
}

}  // namespace

std::string UtcTimestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return buf;
}

std::string FormatCalibrationFile(const CalibrationFile& f) {
    Json j;
    j["format"] = kCalibrationFormatName;
    j["format_version"] = f.formatVersion;
    j["saved_at"] = f.savedAt;
    j["saved_by"] = f.savedBy;
    j["product"] = std::string(session::ProductName(f.productId));
    j["product_id"] = ProductIdText(f.productId);
    j["serial"] = session::SerialDisplay(f.serial);
    j["serial_value"] = f.serial;
    j["firmware"] = session::FirmwareText(f.firmware);
    PutValues(j, f.values);
    return j.dump(2) + "\n";
}

std::string FormatDumpJson(const session::ShifterIdentity& id, const session::StoredSet& values) {
    Json j;
    j["path"] = id.path;
    j["product"] = std::string(session::ProductName(id.productId));
    j["product_id"] = ProductIdText(id.productId);
    j["serial"] = session::SerialDisplay(id.serial);
    j["serial_value"] = id.serial.value_or(0);
    j["firmware"] = id.firmware ? session::FirmwareText(*id.firmware) : "";
    PutValues(j, values);
    return j.dump(2) + "\n";
}

std::variant<CalibrationFile, std::string> ParseCalibrationFile(const std::string& text) {
    Json j;
    try {
        j = Json::parse(text);
    } catch (const Json::parse_error& e) {
        // nlohmann names the byte where the text stopped making sense.
        return std::string("the file is truncated or is not valid JSON (") + e.what() + ")";
    }
    try {
        if (!j.is_object()) throw Refused{"the file does not hold a calibration object"};
        const Json& format = Member(j, "", "format");
        if (!format.is_string() || format.get<std::string>() != kCalibrationFormatName) {
            throw Refused{
                std::string("the file is not a korvex-tool calibration (format is not \"") +
                kCalibrationFormatName + "\")"};
        }
        CalibrationFile f;
        const Json& version = Member(j, "", "format_version");
        if (!version.is_number_integer()) throw Refused{"format_version is not a whole number"};
        f.formatVersion = static_cast<int>(version.get<std::int64_t>());
        if (version.get<std::int64_t>() != kCalibrationFormatVersion) {
            throw Refused{"format version " + version.dump() +
                          " is not known to this korvex-tool (it reads version " +
                          std::to_string(kCalibrationFormatVersion) + ")"};
        }
        const Json& product = Member(j, "", "product");
        if (product == "main") {
            f.productId = contract::kProductId;
        } else if (product == "alternative") {
            f.productId = contract::kAlternativeProductId;
        } else {
            throw Refused{"product is " + product.dump() + ", not \"main\" or \"alternative\""};
        }
        f.serial = static_cast<std::uint32_t>(Integer(j, "", "serial_value", 0, 0xFFFFFFFFll));
        if (const auto it = j.find("saved_at"); it != j.end() && it->is_string()) {
            f.savedAt = it->get<std::string>();
        }
        if (const auto it = j.find("saved_by"); it != j.end() && it->is_string()) {
            f.savedBy = it->get<std::string>();
        }
        if (const auto it = j.find("firmware"); it != j.end() && it->is_string()) {
            unsigned major = 0, minor = 0;
            if (std::sscanf(it->get<std::string>().c_str(), "%u.%u", &major, &minor) == 2) {
                f.firmware = static_cast<int>((major & 0xFF) * 256 + (minor & 0xFF));
            }
        }
        const Json& h8 = Member(j, "", "h8");
        for (std::size_t i = 0; i < kH8ValueNames.size(); ++i) {
            f.values.h8[i] = Byte(h8, "h8", std::string(kH8ValueNames[i]));
        }
        const Json& seq = Member(j, "", "sequential");
        for (std::size_t i = 0; i < kSeqValueNames.size(); ++i) {
            f.values.sequential[i] = Byte(seq, "sequential", std::string(kSeqValueNames[i]));
        }
        const Json& gains = Member(j, "", "gains");
        f.values.h8Gain = Byte(gains, "gains", "h8");
        f.values.sequentialGain = Byte(gains, "gains", "sequential");
        const Json& analog = Member(j, "", "analog_mode");
        if (!analog.is_boolean()) throw Refused{"analog_mode is not true or false"};
        f.values.analogModeOn = analog.get<bool>();
        return f;
    } catch (const Refused& r) {
        return r.message;
    }
}

}  // namespace korvex::cli

/*
 * Turns the text of a setting into typed values: a firmware revision, a run of hex bytes, a flag
 * or an outcome. The parsers report through the returned string, empty on success and otherwise a
 * message for the user, and leave the reading of digits and the upper limit to ParseNumber.
 */
#include "ModelKeys.h"

#include "kv/hartsim/CommandLine.h"

namespace kv::hartsim {

namespace {

constexpr unsigned long kMaxHardware = 31;  // five bits of HWRev
constexpr unsigned long kMaxPart = 99;

}  // namespace

std::string ParseFirmware(std::string_view value, std::string_view example,
                          std::array<std::uint8_t, 3>& firmware) {
    const std::string error =
        "firmware must be H.T.S (H 0-31, T and S 0-99) or a number such as " + std::string(example);
    std::array<unsigned long, 3> parts{};
    const std::size_t dot1 = value.find('.');
    if (dot1 == std::string_view::npos) {
        // The limit is 319999, so the top part cannot pass 31; 10104 splits into 1, 1 and 4.
        const auto n = ParseNumber(value, (kMaxHardware + 1) * 10000 - 1);
        if (!n) {
            return error;
        }
        parts = {*n / 10000, *n / 100 % 100, *n % 100};
    } else {
        const std::size_t dot2 = value.find('.', dot1 + 1);
        const auto h = ParseNumber(value.substr(0, dot1), kMaxHardware);
        // Without a second dot the count is huge and substr stops at the end of the text; s stays
        // empty then, so "1.1" is refused below.
        const auto t = ParseNumber(value.substr(dot1 + 1, dot2 - dot1 - 1), kMaxPart);
        const auto s = dot2 == std::string_view::npos
                           ? std::nullopt
                           : ParseNumber(value.substr(dot2 + 1), kMaxPart);
        if (!h || !t || !s) {
            return error;
        }
        parts = {*h, *t, *s};
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
        firmware[i] = static_cast<std::uint8_t>(parts[i]);
    }
    return {};
}

std::string ParseHexBytes(std::span<std::uint8_t> target, std::string_view value,
                          std::string_view what) {
    if (value.size() != target.size() * 2) {
        return std::string(what) + " must be " + std::to_string(target.size() * 2) + " hex digits";
    }
    for (std::size_t i = 0; i < target.size(); ++i) {
        // The 0x prefix has the pair read as hex: "3F" is passed as "0x3F" and stored as 63.
        const auto n = ParseNumber("0x" + std::string(value.substr(2 * i, 2)), 0xFF);
        if (!n) {
            return "invalid " + std::string(what) + " \"" + std::string(value) + "\"";
        }
        target[i] = static_cast<std::uint8_t>(*n);
    }
    return {};
}

std::string ParseFlag(bool& target, std::string_view value, std::string_view what) {
    if (value != "0" && value != "1") {
        return std::string(what) + " must be 0 or 1";
    }
    target = value == "1";
    return {};
}

std::string ParseOutcome(bool& fails, std::string_view value, std::string_view what) {
    if (value != "ok" && value != "fail") {
        return std::string(what) + " must be ok or fail";
    }
    fails = value == "fail";
    return {};
}

}  // namespace kv::hartsim

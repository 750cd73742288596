/*
 * Turns the tokens ParseCommandLine delivers into PrmTexts, working as a small state machine: a
 * flag token sets m_selected, and the plain tokens after it go to that text until the next flag.
 * Depending on the flag, a further token is joined to the text with a blank, replaces it, or, for
 * TD, is cut into pieces counted by m_tdCount. The DI text is also decoded into the device address
 * of the caller's LaunchParameters. Both records belong to the caller and are written in place, so
 * IsComplete gives a final answer only after the whole line is parsed.
 */
#include "cmdline/CPrmCommandLineInfo.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <utility>

#include "cmdline/LaunchParameters.h"
#include "kv/platform/Notifier.h"

using kv::devframework::LaunchParameters;
using kv::devframework::PrmTexts;

namespace {

using Selected = CPrmCommandLineInfo::Selected;

constexpr std::pair<std::string_view, Selected> kFlags[] = {
    {"UI", Selected::UI}, {"SV", Selected::SV}, {"DP", Selected::DP}, {"DT", Selected::DT},
    {"DI", Selected::DI}, {"MN", Selected::MN}, {"AD", Selected::AD}, {"TD", Selected::TD},
    {"CT", Selected::CT}, {"PP", Selected::PP}, {"DC", Selected::DC},
};

constexpr const char* kHostSplit = "The HOST name is not passed correctly.";
constexpr const char* kPathSplit = "The device path is not passed correctly.";
constexpr const char* kTagSplit = "The device tag is not passed correctly.";
constexpr const char* kIdSplit = "The device ID is not passed correctly.";
constexpr std::string_view kTdSeparators = " ,\t";

// Character ranges of the DI text: manufacturer id, device type, device id.
constexpr std::size_t kDiChars = 10;
constexpr std::size_t kMfgAt = 0, kMfgChars = 2;
constexpr std::size_t kTypeAt = 2, kTypeChars = 2;
constexpr std::size_t kIdAt = 4, kIdChars = 6;

bool EqualNoCase(std::string_view a, std::string_view b) {
    // The size check must come first, because std::equal reads as many characters from b as a
    // holds. The casts keep negative char values away from toupper, where they are undefined.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

// The leading hexadecimal digits of a field (0 without any).
std::uint32_t LeadingHex(std::string_view field) {
    std::uint32_t value = 0;
    for (char c : field) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) {
            break;
        }
        const int digit = std::isdigit(static_cast<unsigned char>(c))
                              ? c - '0'
                              : std::toupper(static_cast<unsigned char>(c)) - 'A' + 10;
        // "1F" gives 1, then 1 * 16 + 15 = 31, while "3G" stops at 3. The longest field passed in
        // has six digits, so the value stays within 24 bits.
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return value;
}

void AppendAfterBlank(std::string& text, std::string_view value) {
    if (text.empty()) {
        text = value;
    } else {
        text.append(" ").append(value);
    }
}

}  // namespace

bool PrmTexts::IsComplete() const {
    return !ct.empty() && !hostName.empty() && !deviceId.empty() && !devicePath.empty();
}

CPrmCommandLineInfo::CPrmCommandLineInfo(LaunchParameters& parameters, PrmTexts& texts)
    : m_parameters(parameters), m_texts(texts) {
    ClearSettings();
}

void CPrmCommandLineInfo::ClearSettings() {
    // Empties the caller's own record, so texts of an earlier parse do not mix with this one; the
    // LaunchParameters are left alone.
    m_texts = PrmTexts{};
    m_selected = Selected::None;
    m_tdCount = 0;
}

void CPrmCommandLineInfo::ParseParam(std::string_view param, bool flag, bool /*last*/) {
    if (flag) {
        ParseFlag(param);
    } else {
        ParseValue(param);
    }
}

void CPrmCommandLineInfo::ParseFlag(std::string_view flag) {
    // An unknown flag leaves None selected, so the values after it are dropped instead of landing
    // in the previous flag's text. Restarting the count lets a second TD flag overwrite from the
    // first piece.
    m_tdCount = 0;
    m_selected = Selected::None;
    for (const auto& [name, selected] : kFlags) {
        if (EqualNoCase(flag, name)) {
            m_selected = selected;
            return;
        }
    }
}

void CPrmCommandLineInfo::AppendRepeated(std::string& text, std::string_view value,
                                         const char* complaint) {
    // Must be noted before the append, after which even a first value has made the text non-empty.
    const bool repeated = !text.empty();
    AppendAfterBlank(text, value);
    if (repeated) {
        kv::platform::GetNotifier().MessageBox(complaint, "", MB_OK | MB_ICONWARNING);
    }
}

void CPrmCommandLineInfo::ParseValue(std::string_view value) {
    switch (m_selected) {
    case Selected::None:
        break;
    case Selected::UI:
        AppendAfterBlank(m_texts.user, value);
        break;
    case Selected::SV:
        AppendRepeated(m_texts.hostName, value, kHostSplit);
        break;
    case Selected::DP:
        AppendRepeated(m_texts.devicePath, value, kPathSplit);
        break;
    case Selected::DT:
        AppendRepeated(m_texts.deviceTag, value, kTagSplit);
        break;
    case Selected::DI: {
        AppendRepeated(m_texts.deviceId, value, kIdSplit);
        const std::size_t first = m_texts.deviceId.find_first_not_of(' ');
        // For a text of blanks only, the search returns npos and min turns that into erasing
        // everything. Leading blanks would shift the fixed character ranges ParseDeviceId reads.
        m_texts.deviceId.erase(0, std::min(first, m_texts.deviceId.size()));
        ParseDeviceId(m_texts.deviceId);
        break;
    }
    case Selected::MN: m_texts.mn = value; break;
    case Selected::AD: m_texts.ad = value; break;
    case Selected::CT: m_texts.ct = value; break;
    case Selected::PP: m_texts.pp = value; break;
    case Selected::DC: m_texts.dc = value; break;
    case Selected::TD:
        ParseTdPieces(value);
        break;
    }
}

// The count runs on across tokens: "a,b" followed by "c" fills td[0], td[1] and td[2].
void CPrmCommandLineInfo::ParseTdPieces(std::string_view value) {
    std::size_t at = value.find_first_not_of(kTdSeparators);
    while (at != std::string_view::npos) {
        const std::size_t end = std::min(value.find_first_of(kTdSeparators, at), value.size());
        if (m_tdCount < m_texts.td.size()) {
            m_texts.td[m_tdCount] = value.substr(at, end - at);
        }
        ++m_tdCount;  // pieces after the fourth are dropped
        at = value.find_first_not_of(kTdSeparators, end);
    }
}

void CPrmCommandLineInfo::ParseDeviceId(std::string_view deviceId) {
    if (deviceId.size() < kDiChars) {
        return;
    }
    auto& address = m_parameters.deviceAddress;
    address[0] = static_cast<std::uint8_t>(LeadingHex(deviceId.substr(kMfgAt, kMfgChars)));
    address[1] = static_cast<std::uint8_t>(LeadingHex(deviceId.substr(kTypeAt, kTypeChars)));
    const std::uint32_t id = LeadingHex(deviceId.substr(kIdAt, kIdChars));
    // "26061234AB" gives 38, 6 and the id 0x1234AB, stored as 0x12, 0x34, 0xAB.
    address[2] = static_cast<std::uint8_t>(id >> 16);
    address[3] = static_cast<std::uint8_t>(id >> 8);
    address[4] = static_cast<std::uint8_t>(id);
}

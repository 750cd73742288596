#pragma once
// The flags a PRM plug-in host writes (/UI /SV /DP /DT /DI /MN /AD /TD /CT /PP /DC): a flag
// selects one text, and the plain tokens after it fill that text. A repeated host name, device
// path, tag or id is joined and reported through the notifier, since the host passed it split.
// Writes the device address into the LaunchParameters it is given, which must outlive it.

#include <array>
#include <string>
#include <string_view>

#include "cmdline/CommandLineInfo.h"

namespace kv::devframework {
struct LaunchParameters;

// The texts the PRM flags carry.
struct PrmTexts {
    std::string user;        // UI
    std::string hostName;    // SV
    std::string devicePath;  // DP
    std::string deviceTag;   // DT
    std::string deviceId;    // DI
    std::string mn;          // MN
    std::string ad;          // AD
    std::array<std::string, 4> td;  // TD, first to fourth piece
    std::string ct;          // CT
    std::string pp;          // PP (access text)
    std::string dc;          // DC

    // The host named the device completely: CT, SV, DI and DP are all present.
    bool IsComplete() const;
    bool operator==(const PrmTexts&) const = default;
};
}  // namespace kv::devframework

class CPrmCommandLineInfo final : public kv::devframework::CommandLineInfo {
public:
    CPrmCommandLineInfo(kv::devframework::LaunchParameters& parameters,
                        kv::devframework::PrmTexts& texts);

    void ClearSettings();
    void ParseParam(std::string_view param, bool flag, bool last) override;
    // Manufacturer id from characters 1-2, device type from 3-4, the 24-bit device id from 5-10,
    // each read as hexadecimal as far as its digits go. A text shorter than ten characters
    // leaves the address unchanged.
    void ParseDeviceId(std::string_view deviceId);

    enum class Selected { None, UI, SV, DP, DT, DI, MN, AD, TD, CT, PP, DC };

private:
    void ParseFlag(std::string_view flag);
    void ParseValue(std::string_view value);
    void AppendRepeated(std::string& text, std::string_view value, const char* complaint);
    void ParseTdPieces(std::string_view value);

    kv::devframework::LaunchParameters& m_parameters;
    kv::devframework::PrmTexts& m_texts;
    Selected m_selected = Selected::None;
    std::size_t m_tdCount = 0;
};

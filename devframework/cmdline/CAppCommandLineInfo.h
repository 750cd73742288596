#pragma once
// The launcher's switches (-a -d -g -h -l -m -o -p -s -u -w): the first letter selects the
// switch and the rest of the token is its value. Switches apply in order; a later one that sets
// the connection state overrides an earlier one, except that -m keeps an offline state unless
// the program lets the last switch win throughout.
// Writes into the LaunchParameters it is given, which must outlive it.

#include <cstdint>
#include <optional>
#include <string_view>

#include "cmdline/CommandLineInfo.h"

namespace kv::devframework {
struct LaunchParameters;
}

class CAppCommandLineInfo final : public kv::devframework::CommandLineInfo {
public:
    // Sets the connection state to offline, as the start-up expects before it resets it.
    // `offlineSwitchSetsState`: -o also makes the state offline (a program that takes no
    // start-up file), which a later -m then keeps. `lastSwitchWins`: -m sets its state whatever
    // came before it (an earlier -p with port 0 included).
    explicit CAppCommandLineInfo(kv::devframework::LaunchParameters& parameters,
                                 bool offlineSwitchSetsState = false, bool lastSwitchWins = false);

    void ParseParam(std::string_view param, bool flag, bool last) override;

    // The first 2 x n characters as hexadecimal digits; any other character counts its own
    // code. Nothing when the text is shorter than 2 x n characters.
    static std::optional<std::uint32_t> HexToInt(std::string_view text, int n);

private:
    void ParsePollingSwitch(std::string_view token);
    void ParseMuxSwitch(std::string_view value);

    kv::devframework::LaunchParameters& m_parameters;
    bool m_offlineSwitchSetsState;
    bool m_lastSwitchWins;
};

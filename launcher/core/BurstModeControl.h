#pragma once
// Burst Mode Control of the device list: reads which burst mode the selected device is in, to
// preselect the dialog's choice, and writes the user's choice (burst command, then burst mode
// on or off). Problems the user should know of go through the notifier; the commands go on, as
// the device may still accept them. UI thread only; everything passed in outlives the object.

#include <cstdint>
#include <optional>

class IKVHartIO;

namespace kv::devframework {
struct MuxParameters;
}

namespace kv::launcher {

struct LauncherParameters;
struct LauncherSettings;
struct RowAddress;

// The dialog's choices, in the order of its buttons.
enum class BurstChoice : int { Off = 0, Cmd1, Cmd2, Cmd3, Cmd9, Cmd33 };
inline constexpr int kNoBurstChoice = -1;
// The universal command revisions whose burst commands the dialog knows.
inline constexpr int kCommandRevision5 = 5;
inline constexpr int kCommandRevision6 = 6;

// The choice that shows a device bursting `burstMode` (a command number); Off for any other.
int BurstChoiceForMode(int burstMode);
// The burst command a choice writes; nothing for no choice.
std::optional<int> BurstCommandForChoice(int choice);

struct BurstPreselection {
    int choice = kNoBurstChoice;
    int commandRevision = kCommandRevision6;
};

class BurstModeControl {
public:
    BurstModeControl(IKVHartIO& server, LauncherSettings& settings,
                     kv::devframework::MuxParameters& bound, LauncherParameters& own);

    // What the dialog starts with for the device at `address` with `deviceId`.
    BurstPreselection Preselect(const RowAddress& address, std::uint32_t deviceId);
    // Writes `choice` to the device at `address`; nothing is written without a choice. A user
    // of level 0 may not: nothing is sent, the user is told, and the answer is false.
    bool Apply(const RowAddress& address, int choice);

private:
    // Connects, says when the device's first status byte shows an error, and identifies it.
    void ConnectAndIdentify();

    IKVHartIO& m_server;
    LauncherSettings& m_settings;
    kv::devframework::MuxParameters& m_bound;
    LauncherParameters& m_own;
};

}  // namespace kv::launcher

#pragma once
// The launcher's HART line: creating the server object, handing it the bindings and timings,
// opening the line the settings name (modem, multiplexer, gateway over HART-IP, another HART
// server) and reopening it after the options change. Messages go through the platform notifier;
// the Options dialog is reached through a callback, so the logic runs without windows.
// UI thread only (the boxes are modal).

#include <cstdint>
#include <functional>
#include <string>

#include "kv/platform/KvComPtr.h"

class IKVHartIO;

namespace kv::devframework {
struct MuxParameters;
}

namespace kv::launcher {

struct LauncherParameters;
struct LauncherSettings;

using HartServerFactory = std::function<KvComPtr<IKVHartIO>()>;
// Runs the Options dialog; true when it ended with OK (it has then stored the new settings).
using RunOptionsDialog = std::function<bool()>;

inline constexpr int kLineRetryCount = 5;

// The response code IKVHartIO::Connect leaves in the high byte of its status.
inline int ConnectResponseCode(std::int16_t status) {
    return static_cast<std::uint16_t>(status) >> 8;
}

inline constexpr const char* kPortFailureText =
    "Orlent could not open com port. You can change the com port setting\r\n"
    "or run Orlent in offline mode.\r\n\r\n"
    "   To change com port setting, click <Yes>.\r\n"
    "   To run Orlent in offline mode, click <No>.\r\n"
    "   To exit Orlent, click <Cancel>.\r\n";

// Creates the server, initialises it, selects the universal command table and binds the
// launcher's variables. Throws KvComError (E_POINTER when no object could be made).
KvComPtr<IKVHartIO> StartHartServer(const HartServerFactory& factory, LauncherParameters& own,
                                    kv::devframework::MuxParameters& shared);

// What the user chose when the line could not be opened.
enum class LineOutcome { Opened, Offline, Exit };

// Opens the line. `window` is the sheet's window token for the server's failure boxes. On a
// port that cannot be opened the user chooses options, offline work or exit; after new options
// the line is opened again with them. Throws KvComError for a failed server call.
LineOutcome OpenHartLine(IKVHartIO& server, LauncherSettings& settings, std::uintptr_t window,
                         const RunOptionsDialog& runOptions);

// What the line needs of the device list page when it is reopened: its connection object.
class LineConnections {
public:
    virtual ~LineConnections() = default;
    virtual void CreateMuxConnection(int muxType) = 0;
    virtual void CreateHartServerConnection() = 0;
    virtual void ReleaseConnection() = 0;
};

// Reopens the line after the Options dialog ended with OK. `connections` may be null (at start
// there is no page connection yet; the first scan makes one). Returns whether a port that had to
// be opened was opened.
bool ReapplyHartLine(IKVHartIO& server, LauncherSettings& settings, LineConnections* connections);

// What the line is, for people: "HART modem on COM1.", "Working offline.", ...
std::string LineDescription(const LauncherSettings& settings);

}  // namespace kv::launcher

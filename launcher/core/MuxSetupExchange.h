#pragma once
// What the "Multiplexor Setup" dialog reads from and writes to one multiplexer, without the
// dialog: the multiplexer is identified and its settings read into the bound parameters, and
// the edited values go back to it in the order the multiplexer needs (identity first, then the
// settings, the search method last). UI thread; the scan dialog is not up at the same time.

#include <cstdint>
#include <string>

class CMuxConnection;
class IKVHartIO;

namespace kv::devframework {
struct MuxParameters;
}

namespace kv::launcher {

inline constexpr const char* kWrongMuxText =
    "The Mux is either the wrong type or the wrong protcol.";

struct MuxSetupValues {
    std::string tag;
    std::string descriptor;
    int scanAgeTime = 0;
    int preambleCount = 0;
    int retryCount = 0;
    int scanOption = -1;    // 0 off, 1..3 the scan command; -1 none selected
    int searchMethod = -1;  // 0 address 0 only, 1 one device, 2 multidrop
    int masterMode = -1;    // 0 secondary, 1 primary
    bool oneDeviceEnabled = true;
    bool multidropEnabled = true;
    bool scanAgeShown = true;
};

enum class MuxSetupRead { Read, WrongMux, Failed };

struct MuxSetupReadResult {
    MuxSetupRead outcome = MuxSetupRead::Failed;
    std::int16_t error = 0;
    MuxSetupValues values;
};

// Identifies the multiplexer at the bound node and reads its settings.
MuxSetupReadResult ReadMuxSetup(CMuxConnection& connection, kv::devframework::MuxParameters& bound);

// Writes `values` to the multiplexer. Tag and descriptor are cut to the 8 and 16 characters
// command 18 carries. A failing command does not stop the ones after it (the server shows its
// own error box); a failed server call throws KvComError.
void WriteMuxSetup(CMuxConnection& connection, IKVHartIO& server,
                   kv::devframework::MuxParameters& bound, const MuxSetupValues& values);

}  // namespace kv::launcher

#pragma once
// The launcher's variables bound by name to the HART I/O server's parameters. The server writes
// reply values into them and reads request values from them during table-driven commands. The
// multiplexer and identity names live in the framework's shared multiplexer storage (the
// connections read them there); the rest are the launcher's own, kept here.
// Threading: as the framework's multiplexer storage, one thread at a time.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "connections/ParameterBinding.h"

class IKVHartIO;

namespace kv::devframework {
struct MuxParameters;
}

namespace kv::launcher {

struct LauncherParameters {
    static constexpr std::size_t kMessageChars = 32;
    static constexpr std::size_t kLongTagChars = 32;
    static constexpr std::size_t kDataArrayBytes = 32;

    std::uint8_t Preambles = 0;
    std::uint8_t CmdRev = 0;
    std::uint8_t TXRev = 0;
    std::uint8_t SWRev = 0;
    std::uint8_t HWRev = 0;
    std::uint8_t Flags = 0;
    std::uint32_t PUnits = 0;
    std::uint32_t PVar = 0;
    std::uint32_t SUnits = 0;
    std::uint32_t SVar = 0;
    std::uint32_t SignalUnits = 0;
    std::uint32_t Sig = 0;
    std::uint32_t SigPercent = 0;
    // Texts are held NUL-terminated: their characters plus one.
    std::array<char, kMessageChars + 1> Message{};
    std::uint32_t AssyNumber = 0;
    std::uint8_t BurstCmd = 0;
    std::uint8_t BurstMode = 0;
    std::uint16_t EEPROMParam = 0;
    std::uint32_t DevicePreambles = 0;
    std::array<std::uint8_t, kDataArrayBytes> DataArray{};
    std::uint8_t cMaxIOCards = 0;
    std::uint8_t cMaxIOChannels = 0;
    std::uint8_t cMaxSubDevices = 0;
    std::uint8_t MinPreambles = 0;
    std::uint8_t MaxDevVariables = 0;
    std::uint16_t ConfigureChgCount = 0;
    std::uint16_t ExtDevStatus = 0;
    std::uint16_t uDetectedDevices = 0;
    std::uint16_t uSubDeviceIndex = 0;
    std::uint16_t cMaxDR = 0;
    std::uint8_t cIOCard = 0;
    std::uint8_t cChannel = 0;
    std::uint16_t uManufID = 0;
    std::uint16_t uExtDevType = 0;
    std::array<char, kLongTagChars + 1> LongTag{};
};

using BoundParameter = kv::devframework::BoundParameter;

// The launcher's bindings in the order the server gets them ("PollingAddress" twice, to the
// same variable): each name bound to the multiplexer storage when it has the name, else to
// `own`.
std::vector<BoundParameter> LauncherBindings(LauncherParameters& own,
                                             kv::devframework::MuxParameters& shared);

// Binds them all with their sizes. Throws KvComError for a failed call.
void BindLauncherParameters(IKVHartIO& server, LauncherParameters& own,
                            kv::devframework::MuxParameters& shared);

}  // namespace kv::launcher

#pragma once
// The multiplexer parameters of the HART I/O server's command tables, held in one process-wide
// storage that the program binds by name (IKVHartIO::SetParamAddress) before its first
// multiplexer command. The server reads request values from these members and writes reply
// values into them during IKVHartIO::HartCmd; the multiplexer connections read and write them
// directly. The widths are the ones the server's parameter types write, so they must not change.
//
// Threading: the members are plain values. They are written by the server on the thread that
// sends the command and by that thread's connection; one thread at a time uses them (a scan
// runs on the launcher's scan thread, a device application's connect on its start-up thread).

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "connections/ParameterBinding.h"

class IKVHartIO;

namespace kv::devframework {

// The universal commands a connection sends to identify an instrument behind it.
inline constexpr int kIdentifyCommand = 0;
inline constexpr int kReadTagCommand = 13;
// A bound "DeviceID" carries the 24-bit device id in its low bits.
inline constexpr std::uint32_t kDeviceIdMask = 0x00FFFFFFu;

// The characters of a bound text up to its NUL (all of them when none closes it).
template <std::size_t N>
std::string BoundText(const std::array<char, N>& text) {
    return std::string(text.begin(), std::find(text.begin(), text.end(), '\0'));
}

// Bit `bit` of a selection mask (scan options, installed sub-nodes).
inline bool IsSelected(std::uint32_t mask, int bit) {
    return ((mask >> bit) & 1u) != 0;
}

struct MuxParameters {
    // Capacity of "Packet": its count byte and up to 255 reply bytes. The server copies up to
    // 256 bytes into a packet parameter, so no smaller storage is safe.
    static constexpr std::size_t kPacketSize = 256;
    static constexpr std::size_t kTagChars = 8;
    static constexpr std::size_t kDescriptorChars = 16;
    static constexpr std::size_t kInstrumentsPerLoop = 16;

    std::uint8_t PollingAddress = 0;
    std::uint8_t Dummy = 0;
    std::uint8_t MfgID = 0;
    std::uint8_t DeviceType = 0;
    std::uint32_t DeviceID = 0;  // low 24 bits carry the device id
    // Texts the server stores NUL-terminated: their characters plus one.
    std::array<char, kTagChars + 1> Tag{};
    std::array<char, kDescriptorChars + 1> Descriptor{};
    std::array<std::uint8_t, 3> Date{};  // day, month, year - 1900
    std::uint8_t MaxDelayedResponses = 0;
    // Bit k is bit (k mod 8) of byte (k div 8), k = sub-node 0..31.
    std::array<std::uint8_t, 4> SubNodesInstalled{};
    std::uint8_t LoopsPerSubnode = 0;
    std::uint8_t InstrPerLoop = 0;
    std::uint8_t ScanOption = 0;
    std::uint8_t MasterMode = 0;
    std::uint8_t RetryCount = 0;
    std::uint8_t PreambleCount = 0;
    std::uint8_t ScanOperation = 0;
    std::uint8_t ScanCmd = 0;
    std::uint8_t SearchMethod = 0;
    std::uint16_t ScanAgeTime = 0;
    std::uint8_t SubNode = 0;
    std::uint8_t Loop = 0;
    std::uint8_t LoopStatus = 0;
    std::uint8_t NumberInstr = 0;
    // Byte p nonzero: an instrument is listed at polling address p.
    std::array<std::uint8_t, kInstrumentsPerLoop> InstrStatus{};
    std::uint16_t Index = 0;
    std::uint8_t ChannelNum = 0;
    std::uint16_t NumDevInList = 0;
    std::uint16_t NumDevScanned = 0;
    std::uint8_t Spare = 0;
    std::uint8_t BusyRetryCount = 0;
    std::uint8_t MuxProtocol = 0;  // 0 Cornerstone, 1 AMS
    // The whole reply of a list or channel-status command: byte count, response code, device
    // status, data.
    std::array<std::uint8_t, kPacketSize> Packet{};

    // The multiplexer node the connections address (not bound to the server): the MTL scan sets
    // it to the node it walks, IdentifyMux of every multiplexer addresses it, and the launcher
    // fills it for its multiplexer set-up.
    std::uint8_t MuxNode = 0;
};

// One bound member: the server's parameter name, the member's address and its size in bytes.
using MuxParameterField = BoundParameter;

// The process-wide storage (one per program).
MuxParameters& SharedMuxParameters();

// The 33 bound members of `params`, in the order BindMuxParameters binds them.
std::vector<MuxParameterField> MuxParameterFields(MuxParameters& params);

// The member bound to `name` (exact, case-sensitive); a field with a null address when no member
// has that name. For a caller that binds the names in an order of its own.
MuxParameterField FindMuxParameter(MuxParameters& params, std::string_view name);

// Binds every member of `params` to its parameter name with its size (the server refuses a
// storage smaller than the parameter's type). Throws KvComError for a negative result.
void BindMuxParameters(IKVHartIO& server, MuxParameters& params);

}  // namespace kv::devframework

/*
 * Carries a multiplexer's settings between the device and a plain record of values, using the
 * parameter record bound to the server as the meeting point. Reading identifies the multiplexer
 * first and gives up on an error, then lets the connection refresh the bound record and copies the
 * fields out. Writing fills the bound texts first, sends them with one command, and then passes
 * the remaining settings one by one through the connection's setters.
 */
#include "core/MuxSetupExchange.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "connections/CMuxConnection.h"
#include "connections/CPFMuxConnection.h"
#include "connections/MuxParameters.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/hartio/IKVHartIO.h"
#include "kv/platform/KvComError.h"

namespace kv::launcher {
namespace {

using kv::devframework::BoundText;

// HART command 18 carries the tag and the descriptor together, so both bound texts must be current
// before it is sent.
constexpr int kWriteTagCommand = 18;

// Copies at most N - 1 characters and always closes the text, so a long entry never reaches
// the neighbouring parameters.
template <std::size_t N>
void PutBoundText(std::array<char, N>& field, std::string_view text) {
    // Clearing the whole array closes the text and also removes the rest of a longer earlier one:
    // "AB" written over "PUMP-7" leaves no "MP-7" behind it.
    field.fill('\0');
    const std::size_t count = std::min(text.size(), N - 1);
    std::memcpy(field.data(), text.data(), count);
}

// Saturates instead of wrapping: 300 is sent as 255, and -1, the value for no selection, as 0.
std::uint8_t Byte(int value) {
    return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

}  // namespace

MuxSetupReadResult ReadMuxSetup(CMuxConnection& connection,
                                kv::devframework::MuxParameters& bound) {
    MuxSetupReadResult result;
    std::int16_t error = 0;
    std::int16_t status = 0;
    connection.IdentifyMux(&error, &status);
    result.error = error;
    // These two codes get their own outcome so that the caller can tell a wrong multiplexer from
    // other errors. On both early returns values keeps its defaults and only error and outcome are
    // meaningful.
    if (error == CMuxConnection::kErrWrongProtocol || error == CMuxConnection::kErrWrongDevice) {
        result.outcome = MuxSetupRead::WrongMux;
        return result;
    }
    if (error != 0) {
        result.outcome = MuxSetupRead::Failed;
        return result;
    }
    MuxSetupValues& v = result.values;
    v.tag = BoundText(bound.Tag);
    v.descriptor = BoundText(bound.Descriptor);
    connection.ReadMuxParameters();
    connection.ReadPreambleSetting();
    v.retryCount = bound.RetryCount;
    v.preambleCount = bound.PreambleCount;
    v.masterMode = bound.MasterMode;
    v.searchMethod = bound.SearchMethod;
    // The P+F family's parameter read returns the scanning switch in "ScanOption" and leaves
    // "ScanOperation" as the last write set it; that stale value would show scanning off for a
    // multiplexer that scans.
    const bool pfFamily = dynamic_cast<CPFMuxConnection*>(&connection) != nullptr;
    const std::uint8_t scanning = pfFamily ? bound.ScanOption : bound.ScanOperation;
    // Folds the switch and the command into one number: scanning on with ScanCmd 2 gives 2,
    // scanning off gives 0 whatever ScanCmd holds.
    v.scanOption = scanning != 0 ? bound.ScanCmd : 0;
    v.oneDeviceEnabled = connection.SupportsOneDevice();
    v.multidropEnabled = connection.SupportsMultidrop();
    v.scanAgeShown = connection.SupportsScanAgeTime();
    // The 16 bits are taken as signed, so 65535 shows as -1; the cast in WriteMuxSetup turns -1
    // back into 65535.
    v.scanAgeTime = static_cast<std::int16_t>(bound.ScanAgeTime);
    result.outcome = MuxSetupRead::Read;
    return result;
}

void WriteMuxSetup(CMuxConnection& connection, IKVHartIO& server,
                   kv::devframework::MuxParameters& bound, const MuxSetupValues& values) {
    bound.ScanAgeTime = static_cast<std::uint16_t>(values.scanAgeTime);
    PutBoundText(bound.Tag, values.tag);
    PutBoundText(bound.Descriptor, values.descriptor);
    KvThrowIfFailed(server.MuxCommand(1), "MuxCommand");
    CmdCtrlBlock block(1, 1);
    KvThrowIfFailed(server.HartCmd(kWriteTagCommand, &block), "HartCmd(18)");
    connection.SetMasterMode(Byte(values.masterMode));
    connection.SetRetryCount(Byte(values.retryCount));
    connection.SetPreambleCount(Byte(values.preambleCount));
    connection.SetScanOption(Byte(values.scanOption));
    connection.SetSearchMethod(Byte(values.searchMethod));
}

}  // namespace kv::launcher

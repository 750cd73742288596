/*
 * Holds what the multiplexer families share: do-nothing defaults for the settings, the sending of
 * setting commands, and the reporting and throwing of scan results. Settings and identity pass
 * through one process-wide MuxParameters object: a setter stores its value there and then sends a
 * command by number, and the report and throw helpers read back what the last replies left there.
 * The order therefore matters, because a later command can overwrite an identity that has not yet
 * been reported.
 */
#include "connections/CMuxConnection.h"

#include <cstring>

#include "connections/MuxParameters.h"
#include "connections/MuxServer.h"
#include "device/CKvHartDeviceException.h"
#include "kv/hartio/CmdCtrlBlock.h"

namespace {

using kv::devframework::kDeviceIdMask;

// Scanning off leaves command 1 as the multiplexer's scan command.
constexpr std::uint8_t kScanOff = 0;
constexpr std::uint8_t kScanOn = 1;
constexpr std::uint8_t kDefaultScanCommand = 1;

// A bound text the server keeps NUL-terminated, read without trusting the terminator.
template <std::size_t N>
std::string BoundText(const std::array<char, N>& text) {
    return std::string(text.data(), strnlen(text.data(), N));
}

}  // namespace

CMuxConnection::CMuxConnection() = default;
CMuxConnection::~CMuxConnection() = default;

// A family that does not override a setting sends nothing, and the caller gets no sign of it. For
// IdentifyMux the caller must set both outputs beforehand, since they keep their old values.
void CMuxConnection::ReadMuxParameters() {}
void CMuxConnection::IdentifyMux(std::int16_t*, std::int16_t*) {}
void CMuxConnection::SetSearchMethod(std::uint8_t) {}
void CMuxConnection::SetScanOption(std::uint8_t) {}
void CMuxConnection::ReservedOption(std::uint8_t) {}
void CMuxConnection::SetRetryCount(std::uint8_t) {}
void CMuxConnection::SetMasterMode(std::uint8_t) {}
bool CMuxConnection::SupportsScanAgeTime() {
    return true;
}
void CMuxConnection::ReadPreambleSetting() {}
void CMuxConnection::SetPreambleCount(std::uint8_t) {}
bool CMuxConnection::SupportsOneDevice() {
    return true;
}
bool CMuxConnection::SupportsMultidrop() {
    return true;
}

kv::devframework::MuxParameters& CMuxConnection::Params() {
    return kv::devframework::SharedMuxParameters();
}

kv::devframework::MuxServer CMuxConnection::Server() {
    return kv::devframework::MuxServer::Process();
}

void CMuxConnection::SendSetting(std::initializer_list<int> commands, bool toMux) {
    const auto server = Server();
    CmdCtrlBlock block(1, 1);
    // With toMux false the command target stays as it is, for a caller that has already chosen it.
    if (toMux) {
        server.MuxCommand(true);
    }
    // No result is checked between commands, so a failed one does not hold back those after it.
    for (const int command : commands) {
        server.HartCmd(command, block);
    }
    if (toMux) {
        server.MuxCommand(false);
    }
}

void CMuxConnection::SendByteSetting(std::uint8_t kv::devframework::MuxParameters::*parameter,
                                     std::uint8_t value, int command, bool toMux) {
    // Stored before the send because the command takes its data from the bound parameters. The
    // value stays there even if the send fails.
    Params().*parameter = value;
    SendSetting({command}, toMux);
}

void CMuxConnection::SendScanOption(std::uint8_t option, int operationCommand, int scanCommand,
                                    bool toMux, bool keepScanCommand) {
    auto& p = Params();
    if (option == kScanOff) {
        p.ScanOperation = kScanOff;
        // This reset changes the bound value only; the scan command itself is not sent when
        // scanning goes off.
        if (!keepScanCommand) {
            p.ScanCmd = kDefaultScanCommand;
        }
        SendSetting({operationCommand}, toMux);
    } else {
        p.ScanOperation = kScanOn;
        p.ScanCmd = option;
        SendSetting({operationCommand, scanCommand}, toMux);
    }
}

void CMuxConnection::ReportBoundIdentity(int kind, int node, int subNode, int loop,
                                         int pollingAddress) {
    const auto& p = Params();
    // The strings are kept in locals so that the c_str() pointers stay valid during ReportFound.
    const std::string tag = BoundText(p.Tag);
    const std::string descriptor = BoundText(p.Descriptor);
    const std::string manufacturer = NameFunctions().manufacturer(p.MfgID);
    const std::string deviceType = NameFunctions().deviceType(p.MfgID, p.DeviceType);
    ReportFound(kind, node, subNode, loop, pollingAddress, tag.c_str(), descriptor.c_str(),
                manufacturer.c_str(), deviceType.c_str(), p.DeviceID & kDeviceIdMask);
}

void CMuxConnection::ThrowWrongIdentity(int code, const std::string& message) {
    const auto& p = Params();
    CKvHartDeviceException error(code);
    // The text goes in as an argument, so a percent sign in it is not taken as a format.
    error.Format("%s", message.c_str());
    error.SetManufacturerIdFound(p.MfgID);
    error.SetDeviceTypeFound(p.DeviceType);
    throw error;
}

void CMuxConnection::ThrowConnectFailure(std::int16_t connectError,
                                         const std::string& progressText) {
    // For example, -8 gives code 2 and -7 gives code 3. Any other value, even 0 from a connect
    // that worked before a later command failed, gives code 4.
    const int code = connectError == kErrWrongGenderMux ? kWrongGender
                     : connectError == kErrMuxBusy      ? kMuxBusy
                                                        : kDeviceNotReached;
    ThrowScanFailure(code, progressText);
}

void CMuxConnection::ThrowScanFailure(int code, const std::string& progressText) {
    CKvHartDeviceException error(code);
    error.Format("%s", progressText.c_str());
    throw error;
}

#pragma once
// Base of the multiplexer connections: the loop and sub-node masks of a scan and the
// multiplexer settings a set-up dialog reads and writes. The defaults do nothing; each
// multiplexer family overrides them. Every setter writes the value into the multiplexer.
// Same threading contract as CHartConnection.

#include <cstdint>
#include <initializer_list>
#include <string>

#include "connections/CHartConnection.h"

namespace kv::devframework {
struct MuxParameters;
class MuxServer;
}  // namespace kv::devframework

class CMuxConnection : public CHartConnection {
public:
    static constexpr std::uint32_t kAllLoops = 0xFFFFFFFFu;
    static constexpr std::uint32_t kAllSubNodes = 0xFFFFFFFFu;

    // Codes of the CKvHartDeviceException a scan throws.
    static constexpr int kWrongMux = 1;          // a multiplexer of another family answered
    static constexpr int kMuxBusy = 2;           // message: the current progress text
    static constexpr int kWrongGender = 3;       // message: the current progress text
    static constexpr int kDeviceNotReached = 4;  // message: the current progress text
    static constexpr int kWrongProtocol = 5;

    // Error outputs of ConnectDevice and IdentifyMux beyond the server's own codes.
    static constexpr std::int16_t kErrFrame = -4;           // "HART Frame Error"
    static constexpr std::int16_t kErrWrongProtocol = -10;  // "Wrong Protocol"
    static constexpr std::int16_t kErrWrongDevice = -11;    // "Wrong Device"
    // Server codes the connections tell apart.
    static constexpr std::int16_t kErrWrongGenderMux = -7;
    static constexpr std::int16_t kErrMuxBusy = -8;
    static constexpr std::int32_t kStatusNotImplemented = -9;
    static constexpr std::int32_t kStatusAnswered = 1;

    CMuxConnection();
    ~CMuxConnection() override;

    // Reads the multiplexer's settings into the bound multiplexer parameters.
    virtual void ReadMuxParameters();
    // Connects to the multiplexer at the current multiplexer node and checks it; error 0 means
    // it answered and passed. The default leaves both outputs untouched.
    virtual void IdentifyMux(std::int16_t* error, std::int16_t* status);
    virtual void SetSearchMethod(std::uint8_t method);
    // 0 switches the multiplexer's scanning off, any other value on with that scan command.
    virtual void SetScanOption(std::uint8_t option);
    // Has no effect in any connection.
    virtual void ReservedOption(std::uint8_t option);
    virtual void SetRetryCount(std::uint8_t count);
    virtual void SetMasterMode(std::uint8_t mode);
    virtual bool SupportsScanAgeTime();
    // Loads the family's preamble count into the bound "PreambleCount".
    virtual void ReadPreambleSetting();
    virtual void SetPreambleCount(std::uint8_t count);
    virtual bool SupportsOneDevice();
    virtual bool SupportsMultidrop();

    // Bit n set: loop n (0 to 15) is scanned.
    std::uint32_t GetLoopMask() const { return m_LoopMask; }
    void SetLoopMask(std::uint32_t mask) { m_LoopMask = mask; }
    // Bit n set: sub-node n (0 to 31) is scanned.
    std::uint32_t GetSubNodeMask() const { return m_SubNodeMask; }
    void SetSubNodeMask(std::uint32_t mask) { m_SubNodeMask = mask; }

protected:
    // The process-wide bound parameters and server the multiplexer commands go through.
    static kv::devframework::MuxParameters& Params();
    static kv::devframework::MuxServer Server();
    // Sends the table-driven commands in order, with a block that waits and shows errors;
    // with toMux they go to the multiplexer itself (MuxCommand 1 before, 0 after).
    static void SendSetting(std::initializer_list<int> commands, bool toMux = true);
    // Puts `value` into the bound parameter, then sends `command` as SendSetting does.
    static void SendByteSetting(std::uint8_t kv::devframework::MuxParameters::*parameter,
                                std::uint8_t value, int command, bool toMux = true);
    // Option 0 switches scanning off: "ScanOperation" 0 ("ScanCmd" 1 unless keepScanCommand)
    // and the operation command alone. Any other option switches it on: "ScanOperation" 1,
    // "ScanCmd" the option, the operation command then the scan command.
    static void SendScanOption(std::uint8_t option, int operationCommand, int scanCommand,
                               bool toMux = true, bool keepScanCommand = false);

    // Reports the bound identity ("Tag", "Descriptor", names of "MfgID" and "DeviceType",
    // "DeviceID") as a find of the given kind and address.
    void ReportBoundIdentity(int kind, int node, int subNode, int loop, int pollingAddress);
    // Throws code kWrongMux or kWrongProtocol with the message and the bound identity.
    [[noreturn]] static void ThrowWrongIdentity(int code, const std::string& message);
    // Throws `code` with the current progress text and no identity.
    [[noreturn]] static void ThrowScanFailure(int code, const std::string& progressText);
    // Throws the code a failed connect to a device stands for (kWrongGender for -7, kMuxBusy
    // for -8, kDeviceNotReached otherwise) with the current progress text.
    [[noreturn]] static void ThrowConnectFailure(std::int16_t connectError,
                                                 const std::string& progressText);

private:
    std::uint32_t m_LoopMask = kAllLoops;
    std::uint32_t m_SubNodeMask = kAllSubNodes;
};

#pragma once
// The device as the diagnostics graph and page see it: variables read and set by name in the
// current variable map, and HART commands sent with the wait and show-error flags set (a failed
// exchange is reported to the user by the device object and does not throw). The application
// fills it over its device object; tests use a scripted fake. UI thread only.

#include <cstdint>
#include <string>
#include <vector>

namespace kv::appkit {

class DiagDevice {
public:
    virtual ~DiagDevice() = default;

    // The variable's values as bytes, one per element (empty: the variable has no value).
    virtual std::vector<std::uint8_t> Bytes(const char* name) = 0;
    // The first value as a number: a real's value, an integer's raw count.
    virtual double Number(const char* name) = 0;
    virtual std::string Text(const char* name) = 0;
    // Stores the value so that the next command carrying the variable sends it.
    virtual void SetNumber(const char* name, double value) = 0;
    // The control block's status after the exchange: 1 when the command completed.
    virtual int Send(int command) = 0;
    // The same without the server's error box; by default as Send.
    virtual int SendQuiet(int command) { return Send(command); }
    // As Send; true when the device took the command: it answered with response code 0 or a
    // warning (a refusal or busy is not taken). By default the status alone decides.
    virtual bool SendTaken(int command) { return Send(command) == 1; }
};

// Element `index` of the variable; a variable with fewer elements raises
// CKvHartRspOvrException, as a read past a value's end does everywhere.
std::uint8_t DiagByte(DiagDevice& device, const char* name, std::size_t index);

// "OptionConfig" byte 1: set on a single-acting actuator.
inline constexpr std::uint8_t kSingleActingBit = 0x02;

}  // namespace kv::appkit

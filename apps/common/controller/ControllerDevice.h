#pragma once
// What the older controller pages need of their program: the variables bound to the HART I/O
// server by parameter name, table-driven commands by number, the program's conversion around a
// command (its display values from and into the bound counts), the offline flag and the pauses
// between commands, and whether the device took each command (a write it did not take is named in
// the framework's box and leaves the program's values as they were). ServerControllerDevice is the
// program's side over the real server; tests put a scripted device in its place. UI thread only.

#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <exception>
#include <string>
#include <string_view>

#include "hart/CommandCheck.h"

class IKVHartIO;

namespace kv::appkit {

class BoundParameterStore;

// The program's display values of the controller that its conversion keeps beside the bound
// counts (proportional gain %, integral time s, output rate limit %/s, manual reset bias %,
// dead zone %). The pointers name the program's own storage and outlive the pages.
struct ControllerDisplayValues {
    float* pidGainP = nullptr;
    float* pidTimeI = nullptr;
    float* rateLimit = nullptr;
    float* resetBias = nullptr;
    float* deadZone = nullptr;
};

class ControllerDevice {
public:
    virtual ~ControllerDevice() = default;
    virtual BoundParameterStore& Parameters() = 0;
    virtual ControllerDisplayValues Display() = 0;
    // Sends the table-driven command with a block that waits; true when the device took it (an
    // answer whose response code is success or a warning). `check`, when given, keeps a command
    // not taken for its box. A negative HRESULT of the server throws KvComError.
    virtual bool Send(int command, CommandCheck* check) = 0;
    // A check whose box names this program's device and carries its title.
    virtual CommandCheck NotTakenCheck() const = 0;
    // The program's conversion for `command`: after a read into the display values, before a
    // write into the bound counts.
    virtual void Convert(int command) = 0;
    virtual bool Offline() const = 0;
    // A pause between commands, on the platform clock.
    virtual void Pause(std::chrono::milliseconds duration) = 0;
};

// A program's device over its HART I/O server and its bound store.
class ServerControllerDevice final : public ControllerDevice {
public:
    struct Hooks {
        std::function<void(int)> convert;  // the program's PostProcessCommandData
        std::function<bool()> offline;
        // The first line and the title of the box naming the commands the device did not take.
        std::string notTakenText = "The device did not carry out these commands:";
        std::string notTakenTitle;
    };
    // `server` and `store` outlive the device.
    ServerControllerDevice(IKVHartIO& server, BoundParameterStore& store,
                           ControllerDisplayValues display, Hooks hooks);

    BoundParameterStore& Parameters() override { return m_store; }
    ControllerDisplayValues Display() override { return m_display; }
    bool Send(int command, CommandCheck* check) override;
    CommandCheck NotTakenCheck() const override;
    void Convert(int command) override;
    bool Offline() const override;
    void Pause(std::chrono::milliseconds duration) override;

private:
    IKVHartIO& m_server;
    BoundParameterStore& m_store;
    ControllerDisplayValues m_display;
    Hooks m_hooks;
};

// A bound variable by name in host order; zero (and no write) for a name the store lacks.
float BoundFloat(BoundParameterStore& store, std::string_view name);
int BoundInt16(BoundParameterStore& store, std::string_view name);
std::uint8_t BoundByte(BoundParameterStore& store, std::string_view name);
void SetBoundFloat(BoundParameterStore& store, std::string_view name, float value);
void SetBoundInt16(BoundParameterStore& store, std::string_view name, int value);
void SetBoundByte(BoundParameterStore& store, std::string_view name, std::uint8_t value);

// The text of a program-library symbol (empty when the library lacks it).
std::string_view ControllerText(const char* symbol);

}  // namespace kv::appkit

namespace kv::appkit {

// The device identity both controller pages show: "Date" as day, month name and year, the
// texts, and "AssyNumber" with "%u".
struct ControllerIdentity {
    std::string tag, descriptor, message, date, assembly;
    friend bool operator==(const ControllerIdentity&, const ControllerIdentity&) = default;
};
ControllerIdentity ReadControllerIdentity(BoundParameterStore& store);

// "LCFlags": the controller's flag byte.
inline constexpr std::uint8_t kLCFlagTracking = 0x01;
inline constexpr std::uint8_t kLCFlagDerivativeError = 0x02;
inline constexpr std::uint8_t kLCFlagDeviation = 0x04;
inline constexpr std::uint8_t kLCFlagFreeze = 0x08;
inline constexpr std::uint8_t kLCFlagDirect = 0x10;
inline constexpr std::uint8_t kLCFlagRatio = 0x20;
// "Mode" values the pages test.
inline constexpr int kControllerModeOperating = 3;
inline constexpr int kControllerModeManual = 4;
inline constexpr int kControllerModeConfig = 5;

// One number with a fixed printf format of ours ("%.2f").
std::string FormatNumber(const char* format, double value);

// A text's leading decimal number, 0 when it has none (as the pages read their edits).
double LeadingNumber(const std::string& text);

// Shows a failed server call with its text (OK box, error icon).
void ShowServerFailure(const std::exception& error);

}  // namespace kv::appkit

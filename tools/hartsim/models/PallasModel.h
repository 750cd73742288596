#pragma once
// The simulated PALLAS WirelessHART adapter (and its LANCET twin) with a wired positioner behind
// it. It answers the commands of devices/README.md from its own tables (PallasLayout) and keeps
// what its program needs to see move: live values, the join state machine, alerts, battery,
// time, a sub-device list whose refresh keeps 133 busy a settable number of times, burst and
// event settings, write protection, a factory-reset password, positioner procedures that run on
// the platform clock, and a memory of CRC-protected records for the server's memory commands.
//
// Installed on a device of a line, the model is shared by that device's handlers and lives as
// long as they do. Not thread-safe: the owning line serialises every call; tests change it
// through LineSimulator::EditDevice or under the same rule.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kv/hartsim/DeviceCommand.h"
#include "KvMemoryLayout.h"
#include "kv/hartsim/DeviceState.h"

namespace kv::hartsim {

class Gateway;
class LineSimulator;
class SimDevice;

namespace pallas {
struct CommandLayout;
struct Field;
}  // namespace pallas

struct PallasOptions {
    enum class Variant { Pallas, Lancet, WrongIdentity, GuardedFirmware, MemoryChecksumError };
    Variant variant = Variant::Pallas;
    std::size_t refreshBusyAnswers = 2;         // 133 answers after a 138 before it gives the count
    std::uint8_t refreshBusyCode = 33;          // 32, 33 or 34
    std::size_t subDevices = 2;                 // sub-devices listed, 0..3 (133, 178, 182)
    std::size_t eventWriteBusyAnswers = 0;      // event writes answered eventWriteCode first
    std::uint8_t eventWriteCode = 32;           // 8 (done, with a warning), 32, 33 or 34
    // The answers of the first event writes in order (0: done), before eventWriteBusyAnswers.
    std::vector<std::uint8_t> eventWriteSequence;
    std::size_t events = 12;                    // events supported, 1..12
    std::size_t burstMessages = 3;              // burst messages supported, 1..3 (105 tells)
    std::string password = "PALLAS";            // factory-reset password, at most 10 characters
    std::chrono::milliseconds joinTime{20000};  // join request to operational
    std::chrono::milliseconds procedureTime{8000};  // a positioner procedure runs this long
    // "PIDData BETA" of slot 0 after an automatic tuning: the host reads 10 and above as the
    // tuning's error code.
    std::int16_t autoTuneBeta = 12;
    std::vector<std::size_t> alerts;                // raised at power-up (0..19)
    // The memory's record layout.
    kvmemory::Layout memoryLayout{kvmemory::Family::Kv, 7};
};

constexpr std::size_t kPallasAlerts = 20;
constexpr std::size_t kPallasMemoryBytes = 8192;
constexpr std::string_view kPallasGuard = "KVGUARD1";

// The device state of a PALLAS (or its variant) at polling address `polling`.
DeviceState PallasDeviceState(PallasOptions::Variant variant, std::uint8_t polling);

class PallasModel {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    PallasModel(PallasOptions options, TimePoint start);
    ~PallasModel();
    PallasModel(const PallasModel&) = delete;
    PallasModel& operator=(const PallasModel&) = delete;

    // Gives device `index` of `line` the adapter's commands and puts the wired positioner on the
    // adapter's channel 1 (reachable through 77 and listed by 84).
    static std::shared_ptr<PallasModel> Install(LineSimulator& line, std::size_t index,
                                                PallasOptions options);
    // The same for a device that sits behind a gateway (its line is the gateway's channel).
    static std::shared_ptr<PallasModel> InstallOn(LineSimulator& line, std::size_t index,
                                                  PallasOptions options);

    CommandResult Execute(SimDevice& device, const CommandRequest& request);

    // Alert conditions: a two-state alert becomes active (and occurred), an occurrence-only
    // alert occurred. End makes an active alert occurred only.
    void RaiseAlert(std::size_t alert, TimePoint now);
    void EndAlert(std::size_t alert, TimePoint now);
    std::uint8_t AlertState(std::size_t alert) const { return m_alerts.at(alert).state; }
    // Event n gets its device-status event pending (status bit 5), as when a status it watches
    // changed.
    void TriggerEvent(std::size_t event, TimePoint now);
    // A stored value of the adapter (the README's names; indexed values as "name#index").
    std::vector<std::uint8_t> Value(std::string_view key) const;
    std::span<const std::uint8_t> Memory() const { return m_memory; }
    // Frame-log masking: the byte ranges of a request's data that hold secrets (join keys,
    // password).
    static std::vector<std::pair<std::size_t, std::size_t>> SecretRanges(
        std::uint8_t command, std::span<const std::uint8_t> data);

private:
    struct Alert {
        std::uint8_t state = 0;  // bit 0 occurred, bit 1 active
        std::string start;       // "DD/MM/YYYY HH:MM:SS" parts
        std::string stop;
    };
    enum class Procedure : std::uint8_t { None, FindStops, AutoTune, Calibrate, StepTest };

    CommandResult Dispatch(SimDevice& device, const CommandRequest& request);
    CommandResult RunLayout(SimDevice& device, const pallas::CommandLayout& layout,
                            const CommandRequest& request, std::span<const std::uint8_t> data,
                            std::vector<std::uint8_t> prefix);
    std::optional<CommandResult> Special(SimDevice& device, const CommandRequest& request);
    std::optional<std::uint8_t> Gate(const pallas::CommandLayout& layout, std::size_t index,
                                     const SimDevice& device, std::span<const std::uint8_t> data);
    void Prepare(const pallas::CommandLayout& layout, std::size_t index, SimDevice& device,
                 TimePoint now);
    void AfterWrite(const pallas::CommandLayout& layout, std::size_t index, SimDevice& device,
                    TimePoint now);
    CommandResult Alerts(std::span<const std::uint8_t> data);
    CommandResult AdditionalStatus(SimDevice& device, const CommandRequest& request);
    CommandResult MemoryRead(std::span<const std::uint8_t> data) const;
    CommandResult MemoryWrite(std::span<const std::uint8_t> data);
    CommandResult FactoryReset(SimDevice& device, std::span<const std::uint8_t> data);
    CommandResult DiagnosticData(TimePoint now);
    static std::uint8_t ResultBit(Procedure procedure);

    void SetDefaults();
    void BuildMemory();
    void StartJoin(TimePoint now);
    void UpdateJoin(TimePoint now);
    void StartProcedure(Procedure procedure, TimePoint now);
    // Alerts that follow the configuration: a loop-powered adapter with its loop switched off
    // (3), a cut-off voltage above the direct power voltage (18).
    void CheckConfigurationAlerts(SimDevice& device, TimePoint now);
    void SetAlert(std::size_t alert, bool active, TimePoint now);
    void UpdateProcedure(TimePoint now);
    bool Busy(TimePoint now) const;
    std::size_t SubDevices() const;
    std::size_t BurstMessages() const;
    std::uint8_t GlobalAlertStatus() const;
    std::string DateText(TimePoint now) const;
    std::string TimeText(TimePoint now) const;

    std::vector<std::uint8_t>& Slot(const pallas::Field& field, std::size_t index);
    void SetNumber(std::string_view key, std::uint32_t value);
    void SetFloat(std::string_view key, float value);
    void SetText(std::string_view key, std::string_view text, std::size_t size);
    std::uint32_t Number(std::string_view key) const;

    PallasOptions m_options;
    TimePoint m_start;
    std::map<std::string, std::vector<std::uint8_t>, std::less<>> m_values;
    std::array<Alert, kPallasAlerts> m_alerts{};
    std::optional<TimePoint> m_joinStarted;  // none: idle
    std::size_t m_refreshBusyLeft = 0;
    std::size_t m_eventWriteBusyLeft = 0;
    std::size_t m_eventWriteSequenceAt = 0;
    Procedure m_procedure = Procedure::None;
    TimePoint m_procedureEnd{};
    std::uint8_t m_resultBits = 0;             // of the last procedure (136 CurrentStatus byte 1)
    std::size_t m_diagnosticRead = 0;          // step-response words handed out so far
    std::vector<std::int16_t> m_stepResponse;  // words 193 hands out
    float m_setpoint = 50.0F;                  // the positioner's last setpoint (%)
    bool m_guardOpen = false;
    std::uint32_t m_batteryUsedBase = 1200000;  // µAh used when m_batterySince began
    TimePoint m_batterySince{};                 // the used counter's last reset
    // 42 is answered before the adapter resets: the reset (cold start) comes with the next request.
    bool m_resetPending = false;
    std::vector<std::uint8_t> m_memory;
    std::uint32_t m_requests = 0;        // counts every request, for the communication counters
    std::shared_ptr<Gateway> m_gateway;  // the wired side, when installed on a line of its own
};

}  // namespace kv::hartsim

#pragma once
// The simulated JVp4000 positioner (Brokmar, device type 204). It answers the commands of the
// Kv65cc tables in devices/README.md from its own code and keeps a valve that moves on the
// platform clock: modes changed by 135 and confirmed by 249, the bumpless transfer to Normal,
// setpoints and the characterized input signal, find stops, auto tune with a recorded step,
// signatures, PID slots, faults, travel counters and the calibration of the input.
//
// Installed on a device of a line, the model is shared by that device's handlers and lives as
// long as they do. Not thread-safe: the owning line serialises every call; tests change it
// through LineSimulator::EditDevice or under the same rule.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Jvp4000Curves.h"
#include "kv/hartsim/DeviceCommand.h"
#include "kv/hartsim/DeviceState.h"

namespace kv::hartsim {

class LineSimulator;
class SimDevice;

constexpr std::uint8_t kJvp4000DeviceType = 0xCC;
constexpr std::size_t kJvp4000OptionBytes = 16;
constexpr std::size_t kJvp4000FaultBits = 48;
constexpr std::size_t kJvp4000PidSlots = 8;

struct Jvp4000Options {
    enum class Outcome : std::uint8_t { Good, Fail };
    std::array<std::uint8_t, kJvp4000OptionBytes> optionConfig{0x0F, 0x00, 1, 0, 0};
    std::uint8_t submode = 0;          // "Device Submode" bits at power-up
    std::size_t modeDelayReads = 0;    // 249 answers with the old mode this many times
    bool refuseModeChange = false;     // 135 is answered with access restricted
    Outcome findStops = Outcome::Good;
    Outcome autoTune = Outcome::Good;
    std::uint8_t autoTuneCode = 0;     // 10 or more: the tuning ends with this in "PIDData BETA"
    Outcome signature = Outcome::Good;
    std::vector<std::size_t> faults;   // fault bits (0..47) raised at power-up
    float signal = 12.0F;              // loop current at the input, mA
    bool airToOpen = true;             // "Air Action"
    std::chrono::milliseconds procedureTime{6000};  // find stops, auto tune, signature
};

// The device state of a JVp4000 at polling address `polling`: universal revision 5, hardware
// byte `hardwareByte` (revision << 3 | signalling code).
DeviceState Jvp4000DeviceState(std::uint8_t polling, std::uint8_t hardwareByte);

namespace jvp4000 {

// The stored configuration, one struct per block of fields that travel together.
struct Switches {
    std::uint8_t function1 = 0;
    float value1 = 0.0F;
    std::uint8_t normalState1 = 1;
    std::uint8_t function2 = 0;
    float value2 = 0.0F;
    std::uint8_t normalState2 = 1;
    std::uint8_t inputSwitch = 0;
};
struct Transfer {
    std::uint8_t bumplessRequired = 1;
    std::uint8_t bumplessSpeed = 10;  // s per 100 %
    std::uint8_t rateLowerEnabled = 0;
    std::uint8_t rateUpperEnabled = 0;
    float rateLimit = 100.1F;  // %/s
};
struct Characterization {
    std::int8_t curve = 0;
    std::uint8_t pressureUnits = 6;  // psi
    float lrv = 0.0F;
    float urv = 100.0F;
};
struct Limits {
    std::uint8_t lowerEnabled = 0;
    std::uint8_t upperEnabled = 0;
    float lower = 0.0F;
    float upper = 100.0F;
    std::uint8_t isProtected = 0;
    std::uint8_t tightShutoffEnabled = 1;
    float tightShutoff = 0.5F;
};
struct Errors {
    float band = 5.0F;
    std::uint8_t enable1 = 1;
    float time1 = 10.0F;
    std::uint8_t enable2 = 0;
    float time2 = 20.0F;
    float nearPosition = 2.0F;
};
struct Pid {
    float p = 100.0F;
    float i = 160.0F;
    std::uint8_t d = 20;
    float padj = 30.0F;
    float beta = -2.0F;
    std::uint16_t deadzone = 0;
    std::uint8_t posComp = 13;
    std::uint8_t nonlin = 4;
};
struct Signature {
    std::array<std::uint8_t, 18> data{};
    std::uint16_t lowerSpring = 0;
    std::uint16_t upperSpring = 0;
    std::uint8_t speedLevel = 8;
};
struct CurrentSet {
    Pid pid;
    std::uint8_t damping = 10;  // stroke time, s
};
struct Curve {
    CurvePoints x{};
    CurvePoints y{};
};
struct SignalRange {
    float low = 4.0F;  // mA
    float high = 20.0F;
};
struct Settings {
    Switches switches;
    Transfer transfer;
    Characterization characterization;
    Limits limits;
    Errors errors;
    std::array<Pid, kJvp4000PidSlots> pidSlots{};  // not "slots": a Qt keyword in window tests
    CurrentSet current;
    std::uint8_t selector = 0;
    Curve curve;
    SignalRange signal;
    float openStopAdjustment = 100.0F;
    float supplyEntry = 45.0F;  // "Default Supply Pressure"
    std::int8_t aggressiveness = 0;
};

}  // namespace jvp4000

class Jvp4000Model {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    Jvp4000Model(Jvp4000Options options, TimePoint start);
    Jvp4000Model(const Jvp4000Model&) = delete;
    Jvp4000Model& operator=(const Jvp4000Model&) = delete;

    // Gives device `index` of `line` the positioner's commands.
    static std::shared_ptr<Jvp4000Model> Install(LineSimulator& line, std::size_t index,
                                                 Jvp4000Options options);

    CommandResult Execute(SimDevice& device, const CommandRequest& request);

    // Test hooks: a fault raised as the device would (current and history), the loop current at
    // the input, and what the valve does now.
    void RaiseFault(std::size_t bit);
    void SetSignal(float milliamps) { m_signal = milliamps; }
    float Position() const { return m_position; }
    std::uint8_t Mode() const { return m_mode; }
    bool Busy() const;

private:
    enum class Procedure : std::uint8_t { None, FindStops, AutoTune, Signature };
    using Faults = std::array<std::uint8_t, kJvp4000FaultBits / 8>;

    CommandResult Dispatch(SimDevice& device, const CommandRequest& request);
    std::uint8_t Gate(const SimDevice& device, std::uint8_t command) const;
    CommandResult DynamicVariables(std::uint8_t command) const;
    CommandResult Reset();
    CommandResult FirmwareData(std::span<const std::uint8_t> data) const;
    CommandResult WriteMode(std::span<const std::uint8_t> data);
    CommandResult ReadMode();
    CommandResult ClearStatus(std::span<const std::uint8_t> data);
    CommandResult Status() const;
    CommandResult Counters() const;
    CommandResult ReadSwitchStates() const;
    CommandResult WriteCurrentSet(std::span<const std::uint8_t> data);
    CommandResult RawData() const;
    CommandResult Setpoint() const;
    CommandResult WriteSetpoint(std::span<const std::uint8_t> data);
    CommandResult SetIp(std::span<const std::uint8_t> data);
    CommandResult StopAdjustment(std::uint8_t command, std::span<const std::uint8_t> data);
    CommandResult ReadSettings(std::span<const std::uint8_t> data) const;
    CommandResult WriteSettings(std::span<const std::uint8_t> data);
    CommandResult PidSlot(std::uint8_t command, std::span<const std::uint8_t> data);
    CommandResult SetStop(std::span<const std::uint8_t> data);
    CommandResult Calibrate(std::span<const std::uint8_t> data);
    CommandResult StartAutoTune(std::span<const std::uint8_t> data, TimePoint now);
    CommandResult StartSignature(std::span<const std::uint8_t> data, TimePoint now);
    CommandResult SaveSignature(std::span<const std::uint8_t> data);
    CommandResult ReadSignature(std::span<const std::uint8_t> data) const;
    CommandResult RecordedData();
    CommandResult Pressures() const;

    void Advance(TimePoint now);
    void Integrate(TimePoint now);
    void Step(float seconds);
    void CountTravel(float before, float seconds);
    void Finish();
    void Start(Procedure procedure, TimePoint now);
    CommandResult Started(std::uint8_t command, CommandResult result);
    void RecordStep();
    void SetFault(std::size_t bit, bool on);
    void SyncStatus(SimDevice& device) const;
    float Target() const;
    float Limited(float setpoint) const;
    float SignalSetpoint() const;
    float CalibratedSignal() const;
    std::uint16_t RawPosition() const;
    float PressureScale() const;

    Jvp4000Options m_options;
    jvp4000::Settings m_settings;
    std::array<jvp4000::Signature, 3> m_signatures{};  // current, 'Last', baseline
    Faults m_current{};
    Faults m_history{};
    TimePoint m_last;
    float m_signal;
    float m_position = 50.0F;
    float m_manualSetpoint = 50.0F;
    std::uint8_t m_mode = 1;
    std::uint8_t m_shownMode = 1;      // what 249 reports while a mode change is delayed
    std::size_t m_modeReadsLeft = 0;   // 249 reads before the new mode shows
    std::uint8_t m_submode;
    bool m_transfer = false;           // the bumpless transfer to Normal runs
    bool m_resetPending = false;       // 42 answered, the reset comes with the next request
    Procedure m_procedure = Procedure::None;
    TimePoint m_procedureStart{};
    std::uint8_t m_startCommand = 0;  // the command that started the running procedure
    CommandResult m_startReply;       // and its reply, given again to a repeat
    std::uint16_t m_ipOutput = 0;      // 0: the controller drives the I/P
    std::uint16_t m_lowerStop = 2000;  // raw position counts
    std::uint16_t m_upperStop = 30000;
    std::array<std::uint16_t, 2> m_signalCalRaw{4000, 20000};  // raw counts at ...
    std::array<float, 2> m_signalCalMa{4.0F, 20.0F};           // ... these currents
    std::vector<std::uint16_t> m_record;  // the recorded step: header words, then samples
    std::size_t m_recordRead = 0;
    // Travel counters
    double m_travel = 0.0;  // % of full stroke
    std::uint32_t m_cycles = 0;
    int m_direction = 0;    // +1 opening, -1 closing
    float m_turnPoint = 50.0F;
    double m_timeOpen = 0.0;
    double m_timeClosed = 0.0;
    double m_timeNear = 0.0;
};

}  // namespace kv::hartsim

namespace kv::hartsim {

// "KEY=VALUE,..." of `--model jvp4000`: the model's own keys set `options`, the hardware byte
// and the rest (the keys of --device) the device state, made for polling address `polling`.
// Returns the error, empty on success.
std::string ParseJvp4000(std::string_view settings, std::uint8_t polling, DeviceState& state,
                         Jvp4000Options& options);
// The model's lines of `hartsim --help`.
std::string_view Jvp4000Usage();

}  // namespace kv::hartsim

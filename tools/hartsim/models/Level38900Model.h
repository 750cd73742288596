#pragma once
// The simulated 38900 level transmitter (with or without its controller option). It answers the
// commands of devices/README.md ("Kv6565") from its own list (Level38900Layout) and keeps what
// its program needs to see: the four modes with the password lock, write protection, a moving
// level and loop current, fixed currents, 64 fault bits, specific gravities against the raw
// calibration range, the SG meter, trims, level alarms, an autotune and an AO1 sweep on the
// platform clock, growing diagnostic counters and, with the controller active, a PID loop that
// drives the level towards the local setpoint.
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
#include <utility>
#include <vector>

#include "kv/hartsim/DeviceCommand.h"
#include "kv/hartsim/DeviceState.h"

namespace kv::hartsim {

class LineSimulator;
class SimDevice;

namespace level38900 {
struct Layout;
}

constexpr auto kAutotuneTime = std::chrono::seconds{40};

struct Level38900Options {
    std::uint16_t firmware = 10104;  // 10101..10104: SWRev + 100 TxRev + 10000 (HWRev >> 3)
    bool controller = false;         // the controller option (and active)
    bool discreteOutputs = false;    // DO option (always with the controller)
    bool secondOutput = false;       // secondary AO (always with the controller)
    bool sil = false;                // "SIL Configuration" 1
    std::uint8_t lockOptions = 0;    // "HART Lock Options": 2 mode change, 4 fault clearing
    std::uint64_t password = 0x0000000000003890;  // the 16 hex digits of "Device Password"
    bool failsafe = false;                        // starts in mode 2
    bool factorySgMeter = false;                  // 150/101 restores (else answers 6)
    bool autotuneFails = false;                   // an autotune ends with fault 37
    std::vector<std::size_t> faults;              // raised at power-up (1..64)
    // Tests: when not empty, the buffer words (set point, read-back pairs) every sweep leaves
    // instead of the ramp's own.
    std::vector<std::int16_t> sweepWords;
    bool stopIgnored = false;  // tests: 253 is answered but the procedure runs on
    // Tests: the first reads of each buffer block (192 with a read tag from 1) are answered with
    // the reply before, as a SoftMux multiplexer may hand it back (an empty block before the
    // first).
    int muxStaleReads = 0;
    // Tests: when not 0, 136 answers only this many data bytes.
    std::size_t statusReplyLength = 0;
    // Tests: how long an autotune runs (a long one stays at 0 % however the clock runs).
    std::chrono::milliseconds autotuneTime = kAutotuneTime;
};

constexpr std::size_t kLevel38900Faults = 64;
constexpr std::int32_t kNotCalibratedLow = -5000000;
constexpr std::int32_t kNotCalibratedHigh = 5000000;
constexpr auto kSweepPointTime = std::chrono::milliseconds{60};

// Takes the model's own keys out of "KEY=VALUE,..." (hartsim --model level38900,...): returns the
// other items (for the device keys) and the error, empty on success.
std::pair<std::string, std::string> TakeLevel38900Settings(std::string_view settings,
                                                           Level38900Options& options);
std::string Level38900UsageText();

// The device state of a 38900 at polling address `polling` (identity from the firmware number).
DeviceState Level38900DeviceState(const Level38900Options& options, std::uint8_t polling);

class Level38900Model : public std::enable_shared_from_this<Level38900Model> {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    Level38900Model(Level38900Options options, TimePoint start);
    ~Level38900Model();
    Level38900Model(const Level38900Model&) = delete;
    Level38900Model& operator=(const Level38900Model&) = delete;

    static std::shared_ptr<Level38900Model> Install(LineSimulator& line, std::size_t index,
                                                    Level38900Options options);

    // Gives the device (which has Level38900DeviceState) the transmitter's commands.
    void Attach(SimDevice& device);
    CommandResult Execute(SimDevice& device, const CommandRequest& request);

    // Fault n (1..64) becomes current (and stays in the history until cleared with "all").
    void RaiseFault(std::size_t fault);
    bool FaultActive(std::size_t fault) const;
    // A mode change made at the transmitter's own keys.
    void SetModeLocally(std::uint8_t mode) { m_mode = mode; }
    // Held at its keys: a mode write is answered and the device keeps (and reports) its mode.
    void HoldModeLocally(bool held) { m_modeHeld = held; }
    std::uint8_t Mode() const { return m_mode; }
    // A stored value (the README's names; values of a selected item as "name#selector").
    std::vector<std::uint8_t> Value(std::string_view key) const;
    float FloatValue(std::string_view key) const;
    // The loop current now (a fixed current while one is set) and whether either output is fixed.
    float LoopCurrent() const { return OutputCurrent(); }
    bool OutputFixed() const { return m_fixedCurrent != 0.0F || m_fixedSecondary != 0.0F; }
    // "Coupling Value" held at a value (nothing: it moves on its own again).
    void HoldCoupling(std::optional<float> value) { m_heldCoupling = value; }
    // The raw calibration range ("CalibLRV", "CalibURV") as a calibration would leave it.
    void SetCalibrationRange(std::int32_t lower, std::int32_t upper);
    // The SG meter's raw range ("SGmeterLRV", "SGmeterURV") as its calibration would leave it.
    void SetSgMeterRange(std::int32_t lower, std::int32_t upper);
    // A stored value changed at the transmitter's own keys.
    void SetNumberLocally(std::string_view key, std::uint32_t value, std::size_t size) {
        SetNumber(key, value, size);
    }
    void SetFloatLocally(std::string_view key, float value) { SetFloat(key, value); }
    // Frame-log masking: the byte ranges of a request's data that hold secrets.
    static std::vector<std::pair<std::size_t, std::size_t>> SecretRanges(
        std::uint8_t command, std::span<const std::uint8_t> data);

private:
    enum class Procedure : std::uint8_t { None = 0, Autotune = 1, Sweep = 2 };
    struct SweepPoint {
        std::int16_t setpoint;
        std::int16_t readBack;
    };

    CommandResult Dispatch(SimDevice& device, const CommandRequest& request);
    CommandResult Run(SimDevice& device, const level38900::Layout& layout,
                      std::span<const std::uint8_t> data, std::vector<std::uint8_t> reply);
    std::uint8_t Refusal(const SimDevice& device, const level38900::Layout& layout) const;
    std::uint8_t Check(const level38900::Layout& layout, const std::string& selector,
                       const std::map<std::string, std::vector<std::uint8_t>, std::less<>>& in);
    std::uint8_t Act(SimDevice& device, const level38900::Layout& layout,
                     const std::string& selector);
    void Refresh(SimDevice& device, const level38900::Layout& layout, const std::string& selector);
    std::uint8_t CheckSg(std::uint8_t sub,
                         const std::map<std::string, std::vector<std::uint8_t>, std::less<>>& in);
    std::uint8_t CheckAlarm(
        const std::string& selector,
        const std::map<std::string, std::vector<std::uint8_t>, std::less<>>& in);
    std::uint8_t ChangeMode(std::uint8_t mode, std::uint8_t inverse);
    bool PasswordMatches() const;

    void SetDefaults();
    void Advance(SimDevice& device, TimePoint now);
    void StepController(double seconds);
    void FinishProcedure();
    // Whether this read of block `tag` is answered with the block before (muxStaleReads).
    bool StaleBlock(std::uint32_t tag);
    void UpdateLiveValues(SimDevice& device);
    // Faults 7 to 10 follow the level against the enabled alarms, after their alarm time.
    void UpdateLevelAlarms(TimePoint at);
    void SetFaultBit(std::size_t fault, bool active);
    float LevelPercent() const;
    float OutputCurrent() const;
    std::int32_t RawCount(float levelPercent) const;

    bool Has(std::string_view key) const { return m_values.contains(key); }
    void SetBytes(std::string_view key, std::vector<std::uint8_t> bytes);
    void SetNumber(std::string_view key, std::uint32_t value, std::size_t size);
    void SetFloat(std::string_view key, float value);
    std::uint32_t Number(std::string_view key) const;
    std::int32_t Signed32(std::string_view key) const;

    Level38900Options m_options;
    TimePoint m_start;
    TimePoint m_last;  // the live values were last advanced to this time
    std::map<std::string, std::vector<std::uint8_t>, std::less<>> m_values;
    std::array<std::uint8_t, 16> m_current{};
    std::array<std::uint8_t, 16> m_history{};
    std::uint8_t m_mode = 3;
    bool m_modeHeld = false;
    float m_levelPercent = 50.0F;   // the process level, % of the PV range
    float m_outputPercent = 50.0F;  // the controller's output, %
    double m_integral = 50.0;       // the controller's integral part, %
    float m_fixedCurrent = 0.0F;    // mA; 0 = not fixed
    float m_fixedSecondary = 0.0F;
    float m_zeroTrim = 0.0F;  // mA the primary output is trimmed by at 4 and 20 mA
    float m_gainTrim = 0.0F;
    float m_secondaryTrim = 0.0F;
    std::optional<float> m_heldCoupling;
    bool m_resetPending = false;  // 42: the cold start comes with the next request
    bool m_sgSpanArmed = false;   // 150/10 was written: 204/36 may calibrate the meter
    Procedure m_procedure = Procedure::None;
    TimePoint m_procedureStart{};
    std::chrono::milliseconds m_procedureLength{0};
    bool m_sweepArmed = false;
    std::vector<SweepPoint> m_sweep;
    // The last buffer block answered, and how often the present tag has been answered stale.
    std::pair<std::uint32_t, std::vector<std::uint8_t>> m_lastBlock{
        0, std::vector<std::uint8_t>(32, 0)};
    std::uint32_t m_staleTag = 0;
    int m_staleReads = 0;
    double m_workSeconds = 0.0;
    double m_serviceSeconds = 0.0;
    std::array<double, 10> m_bandSeconds{};
    double m_fullSeconds = 0.0;
    double m_emptySeconds = 0.0;
    std::uint32_t m_fillings = 0;
    bool m_wasLow = false;
    float m_span = 14.0F;  // PV URV - LRV, for the alarm hysteresis
    float m_lower = 0.0F;  // PV LRV
    std::array<std::optional<TimePoint>, 4> m_alarmSince{};  // the level beyond the threshold
};

}  // namespace kv::hartsim

#pragma once
// The simulated GLMX level transmitter and controller (device type 100): a table-driven
// instrument (TableDevice with the rows of GlmxRows) with the behaviour its program needs to
// see: the modes and their settling time, writes accepted only in the mode the program sends
// them in, a level that moves slowly inside its range with the loop signal following it (or a
// fixed current), the level controller holding its set point, the specific-gravity and
// reduced-span pairs, the transmitter procedures (mode 8, busy answers to mode and write
// commands while reads go on) and a small memory image read by 172. Its defaults and timings
// are written down in Glmx.md beside it.
//
// Installed on a device of a line, the model is shared by that device's handlers and lives as
// long as they do. Not thread-safe: the owning line serialises every call.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "TableDevice.h"
#include "kv/hartsim/DeviceState.h"

namespace kv::hartsim {

class LineSimulator;
class SimDevice;

// How the sensor test (173) ends.
enum class GlmxSensorTest : std::uint8_t { Pass, Fault4, Fault1, Failure };

struct GlmxOptions {
    std::uint8_t hardwareRevision = 5;     // bits 3..7 of HWRev (preset 4 or 5)
    std::uint8_t signalling = 2;           // bits 0..2 of HWRev
    bool controllerOption = false;         // memory byte 0x0F2F
    bool controllerOn = false;             // ConfigFlag1 bit 4
    bool interfaceService = false;         // ConfigFlag1 bit 0
    bool lineFrequency50 = false;          // ConfigFlag3 bit 5 (set: 50 Hz)
    bool sgMeter = false;                  // ConfigFlag1 bit 3
    std::uint8_t sgCalibrate = 0;          // SGCalibrate
    std::uint8_t mode = 3;                 // at power-up (6: Calibration)
    std::array<std::uint8_t, 4> faults{};  // FaultCode1..4 at power-up
    bool autotuneFails = false;
    GlmxSensorTest sensorTest = GlmxSensorTest::Pass;
    std::uint8_t rangeCode = 0;  // the response code of 36 and 37: 0, 7, 9, 10, 14 or 16
    std::int32_t coupling = 0;   // counts added to the raw level (the coupling offset)
    bool writeProtected = false;
    // Tests: how long the autotune and the sensor test run (zero: their own times).
    std::chrono::milliseconds procedureTime{0};
};

DeviceState GlmxDeviceState(const GlmxOptions& options, std::uint8_t polling);

class GlmxModel final : public table::TableBehaviour {
public:
    enum Mode : std::uint8_t {
        kOperating = 3,
        kManual = 4,
        kConfigure = 5,
        kCalibrate = 6,
        kDiagnostic = 7,
        kProcedure = 8
    };

    // The memory image 172 reads, and where the controller option sits in it.
    static constexpr std::size_t kMemorySize = 0x1000;
    static constexpr std::size_t kControllerOptionAddress = 0x0F2F;
    // The smoothed level count of an empty chamber before the coupling offset.
    static constexpr std::int32_t kCentreCounts = 1048560;

    GlmxModel(GlmxOptions options, TimePoint start);

    static std::shared_ptr<GlmxModel> Install(LineSimulator& line, std::size_t index,
                                              GlmxOptions options);

    CommandResult Execute(SimDevice& device, const CommandRequest& request);

    const table::TableDevice& Table() const { return m_table; }
    table::TableDevice& Table() { return m_table; }
    std::uint8_t CurrentMode() const { return m_mode; }
    float LevelNow() const { return m_level; }

    std::optional<std::uint8_t> Refuse(const table::Row& row, const table::Values& request,
                                       SimDevice& device, TimePoint now) override;
    std::optional<std::uint8_t> Act(const table::Row& row, SimDevice& device,
                                    TimePoint now) override;
    void Prepare(const table::Row& row, SimDevice& device, TimePoint now) override;

private:
    enum class Procedure : std::uint8_t { None, AutoTune, SensorTest };

    void SetDefaults();
    std::optional<std::uint8_t> ModeRefusal(const table::Row& row) const;
    void Advance(TimePoint now);
    void Step(double seconds);
    void Finish();
    std::chrono::milliseconds ProcedureTime(std::chrono::milliseconds own) const;
    void ChangeMode(std::uint8_t mode, TimePoint now);
    void Raise(std::size_t byte, std::uint8_t mask);
    float Fraction() const;
    void FillLive();
    std::optional<std::uint8_t> SetRangeEnd(bool upper);
    void RecomputeZeroShift();

    GlmxOptions m_options;
    table::TableDevice m_table;
    std::uint8_t m_mode = kOperating;
    std::optional<std::uint8_t> m_pendingMode;
    TimePoint m_modeDue{};
    Procedure m_procedure = Procedure::None;
    TimePoint m_procedureEnd{};
    TimePoint m_lastStep{};
    double m_phase = 0.0;          // seconds along the level's slow swing
    float m_level = 0.0F;          // in LevUnits
    float m_output = 50.0F;        // the controller's output (%)
    std::optional<float> m_fixed;  // the fixed current (mA) set by 40
    float m_trimZero = 0.0F;       // mA added by 45
    float m_trimGain = 1.0F;       // factor set by 46
    // Continuous diagnostics (150), reset by 151.
    float m_levelMin = 0.0F;
    float m_levelMax = 0.0F;
    double m_timeFull = 0.0;  // seconds
    double m_timeEmpty = 0.0;
    double m_timeWorking = 0.0;
    std::vector<std::uint8_t> m_memory;
};

}  // namespace kv::hartsim

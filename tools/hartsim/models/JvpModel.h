#pragma once
// The simulated JVP positioner (device type 200) with its built-in process controller: a
// table-driven instrument (TableDevice with the rows of JvpRows) with the behaviour its program
// needs to see: the five modes and the device's own mode 8, configuration writes that need the
// mode the program sends them in, a position that follows the loop signal (or the controller's
// output) through signal range, air action and characterization with a lag, a process value
// that follows the valve, procedures on the platform clock that answer busy to the mode
// commands and leave their recordings in the data buffer read by 252, and the signature stores.
// Its defaults, timings, curves and guard values are written down in Jvp.md beside it.
//
// Installed on a device of a line, the model is shared by that device's handlers and lives as
// long as they do. Not thread-safe: the owning line serialises every call.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "TableDevice.h"
#include "ValveMotion.h"
#include "kv/hartsim/DeviceState.h"

namespace kv::hartsim {

class LineSimulator;
class SimDevice;

struct JvpOptions {
    std::array<std::uint8_t, 3> firmware{8, 2, 1};  // hardware, transmitter, software revision
    bool controller = true;                         // CtrlEnable: the controller option
    std::uint8_t presUnits = 6;                     // psi
    std::array<std::uint8_t, 4> faults{};           // FaultCode1..4 at power-up
    bool writeProtected = false;
    bool deviceFailure = false;  // mode 8 from power-up
    bool findStopsFails = false;
    std::uint8_t autoTuneCode = 0;  // the result in Damping: 0, 45, 55, 66 or 77
    float signalMa = 12.0F;         // the loop signal
    float xmtrSignalMa = 12.0F;     // the second input (the transmitter's signal)
    std::uint8_t mode = 3;          // at power-up
};

// The guard values 184 takes in Password: one stores the current signature as the saved one,
// the other as the factory one; any other value is refused with 16.
constexpr std::uint16_t kJvpSaveSignatureGuard = 0x5341;
constexpr std::uint16_t kJvpFactorySignatureGuard = 0x4641;

// The device state of a JVP at polling address `polling` (tag "JVP"; the --device keys change
// it, `type=201` gives the identity the program must refuse).
DeviceState JvpDeviceState(const JvpOptions& options, std::uint8_t polling);

class JvpModel final : public table::TableBehaviour {
public:
    // The modes as 249 reports them.
    enum Mode : std::uint8_t {
        kOperating = 3,
        kManual = 4,
        kConfigure = 5,
        kCalibrate = 6,
        kDiagnostic = 7,
        kFailure = 8
    };

    JvpModel(JvpOptions options, TimePoint start);

    static std::shared_ptr<JvpModel> Install(LineSimulator& line, std::size_t index,
                                             JvpOptions options);

    CommandResult Execute(SimDevice& device, const CommandRequest& request);

    const table::TableDevice& Table() const { return m_table; }
    table::TableDevice& Table() { return m_table; }
    // A test's stored signature in place of what 184 left: the saved store (193) or, `factory`,
    // the factory one (194), with its 18 counts, its spring range in signed 0.01 psi and speed.
    void SetStoredSignature(bool factory, std::vector<std::uint8_t> counts, std::int16_t lower,
                            std::int16_t upper, std::uint8_t speed);
    std::uint8_t CurrentMode() const { return m_mode; }
    float Position() const { return m_valve.position; }
    float ProcessValue() const { return m_pv; }
    const std::vector<std::uint8_t>& Memory() const { return m_memory; }
    // What a calibrator applies: the loop signal, the second input and the supply pressure.
    void SetSignal(float milliamps) { m_options.signalMa = milliamps; }
    void SetXmtrSignal(float milliamps) { m_options.xmtrSignalMa = milliamps; }
    void SetSupplyPsi(float psi) { m_supplyPsi = psi; }
    // A device that answers Read Memory (252) with only the first `bytes` of its block (a test
    // of the program's length check); 24, the whole block, by default.
    void SetMemoryReplyBytes(std::size_t bytes) { m_memoryReplyBytes = bytes; }
    // Bytes a test plants in the memory from `address` on (wrapping at the top).
    void WriteMemory(std::size_t address, const std::vector<std::uint8_t>& bytes);

    std::optional<std::uint8_t> Refuse(const table::Row& row, const table::Values& request,
                                       SimDevice& device, TimePoint now) override;
    std::optional<std::uint8_t> Act(const table::Row& row, SimDevice& device,
                                    TimePoint now) override;
    void Prepare(const table::Row& row, SimDevice& device, TimePoint now) override;

private:
    enum class Procedure : std::uint8_t {
        None,
        Transfer,
        FindStops,
        AutoTune,
        Signature,
        Step,
        ExtendedSignature
    };
    // A valve signature as 192-194 carry it.
    struct Signature {
        std::vector<std::uint8_t> bytes;
        std::uint16_t lower = 0;  // spring range in 0.01 psi
        std::uint16_t upper = 0;
        std::uint8_t speed = 0;
    };
    // The simulated valve's signature taken at `speed`, its counts raised by `extra`.
    static Signature TakenSignature(int extra, std::uint8_t speed);

    void SetDefaults();
    std::optional<std::uint8_t> ModeRefusal(const table::Row& row) const;
    void Advance(TimePoint now);
    void AdvanceController(double seconds);
    void Count(float step, double seconds);
    float Target() const;
    float SignalSetpoint(float milliamps) const;
    float Characterize(float fraction) const;
    bool ControllerOn() const;
    float OutputSignal(float percent) const;
    void HoldLocalValues(const table::Values& request);
    float ControllerSetpoint() const;
    float PvFraction(float pv) const;
    void ChangeMode(std::uint8_t mode, TimePoint now);
    void Start(Procedure procedure, std::chrono::milliseconds length, TimePoint now);
    void Finish();
    void FinishAutoTune();
    void RecordStep(float start, float end, std::uint32_t seconds);
    void RecordSignature(float from, float to);
    std::optional<std::uint8_t> StoreSignature();
    void FillLive();
    void FillSignatures();

    JvpOptions m_options;
    table::TableDevice m_table;
    std::uint8_t m_mode = kOperating;
    table::ValveState m_valve;
    Procedure m_procedure = Procedure::None;
    float m_pv = 0.0F;      // the process value, in PV units
    float m_output = 0.0F;  // the controller's output: the valve set point (%)
    float m_supplyPsi = 30.0F;
    // 178's values that the keep pattern leaves as they were, between Refuse and Act.
    std::vector<std::pair<const char*, float>> m_heldLocal;
    // Continuous diagnostics (139), reset by 140.
    table::TravelCount m_count;
    double m_timeClosed = 0.0;  // seconds
    double m_timeOpen = 0.0;
    double m_timeNear = 0.0;
    // 192 the current signature (190 leaves it), 193 the saved and 194 the factory one.
    Signature m_current;
    Signature m_saved;
    Signature m_factory;
    std::vector<std::uint8_t> m_memory;
    std::size_t m_memoryReplyBytes = 24;
};

}  // namespace kv::hartsim

#pragma once
// The simulated JVP2 positioner (device type 201): a table-driven instrument (TableDevice with
// the rows of Jvp2Rows) with the behaviour its program needs to see: operating, manual and setup
// modes with a settling time and a bumpless transfer, a position that follows its set point with
// a lag, configuration pairs and block parameters, status and history bytes, procedures on the
// platform clock that leave their recordings in a 64 KiB memory read through 252, and the
// pressure calibration floats in that memory. Its defaults, timings and curves are written down
// in Jvp2.md beside it.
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
#include "ValveMotion.h"
#include "kv/hartsim/DeviceState.h"

namespace kv::hartsim {

class LineSimulator;
class SimDevice;

struct Jvp2Options {
    std::array<std::uint8_t, 3> firmware{1, 2, 4};  // hardware, transmitter, software revision
    // Bits 0-1 the pressure sensors, bit 6 the model variant, bit 7 no diagnostics.
    std::uint8_t optionConfig = 0x01;
    std::array<std::uint8_t, 4> optionConfigEx{};
    bool writeProtected = false;
    bool deviceFailure = false;  // failure mode (8) from power-up
    bool findStopsFails = false;
    bool autoTuneFails = false;
    bool signatureFails = false;           // 195 extended signature and JMZ test
    bool calibrationRefused = false;       // 185-188 refuse their value
    std::array<std::uint8_t, 4> faults{};  // FaultCode1..4 at power-up (histories start equal)
    float signalMa = 12.0F;                // the loop signal
    std::uint8_t mode = 3;                 // at power-up: 3 operating, 4 manual, 5 setup
};

// The firmware number H*10000 + T*100 + S the program compares.
std::uint32_t Jvp2FirmwareNumber(const Jvp2Options& options);
// The device state of a JVP2 at polling address `polling`.
DeviceState Jvp2DeviceState(const Jvp2Options& options, std::uint8_t polling);

class Jvp2Model final : public table::TableBehaviour {
public:
    // The modes as 249 reports them.
    enum Mode : std::uint8_t { kOperating = 3, kManual = 4, kSetup = 5, kFailure = 8 };

    Jvp2Model(Jvp2Options options, TimePoint start);

    static std::shared_ptr<Jvp2Model> Install(LineSimulator& line, std::size_t index,
                                              Jvp2Options options);

    CommandResult Execute(SimDevice& device, const CommandRequest& request);

    const table::TableDevice& Table() const { return m_table; }
    table::TableDevice& Table() { return m_table; }
    std::uint8_t CurrentMode() const { return m_mode; }
    float Position() const { return m_valve.position; }
    const std::vector<std::uint8_t>& Memory() const { return m_memory; }
    // Tests: puts `bytes` into the memory at `address` (what does not fit is dropped).
    void WriteMemory(std::size_t address, const std::vector<std::uint8_t>& bytes) {
        for (std::size_t i = 0; i < bytes.size() && address + i < m_memory.size(); ++i) {
            m_memory[address + i] = bytes[i];
        }
    }
    // Tests: the speed byte 192 answers for `curve` (0..2), so a reader that mixes the curves
    // up shows.
    void SetSignatureSpeed(std::size_t curve, std::uint8_t speed) {
        m_signatureSpeeds.at(curve) = speed;
    }
    // Tests: a device that answers Read Memory (252) with only the first `bytes` of its block
    // (a test of the program's length check); 24, the whole block, by default.
    void SetMemoryReplyBytes(std::size_t bytes) { m_memoryReplyBytes = bytes; }
    table::RowSet Set() const;
    // The scale of 192's spring range words. Firmware 1.2.1 counts them in its own pressure
    // calibration (`PresSlope`, `PresOffset`), which its program reads from memory at 0x3B0C;
    // the later firmware counts the nominal 0.004 psi its program takes for them.
    table::PressureScale SignatureScale() const;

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
        Calibrate,
        Signature,
        Step,
        ExtendedSignature,
        Jmz
    };

    CommandResult ExecuteBlock(SimDevice& device, const CommandRequest& request);
    void SetDefaults();
    void Advance(TimePoint now);
    float Target() const;
    float SignalToPercent(float milliamps) const;
    float SignalSetpoint(float milliamps) const;
    bool TightShutoffActive() const;
    std::uint8_t SwitchState(std::uint8_t type, float value) const;
    void ChangeMode(std::uint8_t mode, TimePoint now);
    void Start(Procedure procedure, std::chrono::milliseconds length, TimePoint now);
    void Finish();
    // The variable that carries the tuning's result code.
    const char* TuneResultName() const;
    void RecordStep();
    void RecordSignature(bool jmz);
    void PackBlock();
    void UnpackBlock();
    void FillLive();

    Jvp2Options m_options;
    table::TableDevice m_table;
    std::uint8_t m_mode = kOperating;
    table::ValveState m_valve;
    Procedure m_procedure = Procedure::None;
    table::TravelCount m_count;  // for 139
    // The signatures 192 reads by `Curve`: 0 current (the last standard signature), 1 saved and
    // 2 baseline (184 copies the current one there).
    std::array<std::vector<std::uint8_t>, 3> m_signatures{};
    std::array<std::uint8_t, 3> m_signatureSpeeds{3, 3, 3};  // their speed bytes
    std::uint8_t m_signatureSpeed = 3;                       // the running signature's (190)
    std::vector<std::uint8_t> m_memory;
    std::size_t m_memoryReplyBytes = 24;
    std::vector<std::uint8_t> m_blockData;  // the values of the block parameter of 128/129
};

}  // namespace kv::hartsim

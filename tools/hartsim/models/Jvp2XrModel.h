#pragma once
// The simulated JVP II XR positioner: a table-driven instrument (TableDevice with the rows of
// Jvp2XrRows) with the behaviour its program needs to see: modes with a settling time and a
// bumpless transfer, a position that follows its set point with a lag, write protection, status
// and history bytes, procedures that run on the platform clock and leave recordings, a memory
// of CRC-protected records, and the identity switch of command 223. Its defaults, timings and
// curves are written down in Jvp2Xr.md beside it.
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

#include "Jvp2XrRecordings.h"
#include "KvMemoryLayout.h"
#include "TableDevice.h"
#include "ValveMotion.h"
#include "kv/hartsim/DeviceState.h"

namespace kv::hartsim {

class LineSimulator;
class SimDevice;

struct Jvp2XrOptions {
    enum class AutoTune { Succeed, Fail, ResultCode };
    std::uint8_t deviceType = 202;                  // 202 or 206
    std::uint8_t universalRevision = 6;             // 5 or 6
    std::array<std::uint8_t, 3> firmware{3, 3, 0};  // hardware, transmitter, software revision
    // Three pressure sensors, range commands, diagnostics level 2, two actuator sensors.
    std::array<std::uint8_t, 16> optionConfig{0x57};
    bool writeProtected = false;
    bool guardedMemory = false;
    bool memoryChecksumError = false;
    bool deviceFailure = false;
    bool zeroFailsWithAir = false;  // a pressure zero (185) fails while air is on
    bool bursting = false;          // 109 starts and stops real burst frames (else only stored)
    // The memory's layout family and version; by default the one of the firmware.
    std::optional<kvmemory::Layout> memoryLayout = std::nullopt;
    AutoTune autoTune = AutoTune::Succeed;
    std::uint8_t autoTuneCode = 0;         // result code in Beta for AutoTune::ResultCode
    bool findStopsFails = false;           // find stops ends with FaultCode2 bit 1
    float openStop = 100.0F;               // OpenStopPercentage after a find stops
    std::array<std::uint8_t, 6> faults{};  // FaultCode1..6 at power-up
    float signalMa = 12.0F;                // the loop signal
    std::uint8_t mode = 3;                 // at power-up: 0 setup, 1 manual, 3 normal
    // A command the device refuses with response code 2 (invalid selection); -1 none.
    int refusedCommand = -1;
};

// The device state of a JVP II XR at polling address `polling`.
DeviceState Jvp2XrDeviceState(const Jvp2XrOptions& options, std::uint8_t polling);

class Jvp2XrModel final : public table::TableBehaviour {
public:
    Jvp2XrModel(Jvp2XrOptions options, TimePoint start);

    static std::shared_ptr<Jvp2XrModel> Install(LineSimulator& line, std::size_t index,
                                                Jvp2XrOptions options);

    CommandResult Execute(SimDevice& device, const CommandRequest& request);

    const table::TableDevice& Table() const { return m_table; }
    table::TableDevice& Table() { return m_table; }
    std::uint8_t Mode() const { return m_mode; }
    float Position() const { return m_valve.position; }
    const std::vector<std::uint8_t>& Memory() const { return m_memory; }
    // The loop signal from now on (mA): low power, failsafe and marginal power follow it. Call
    // under the line's lock (LineSimulator::EditDevice).
    void SetSignal(float signalMa) { m_options.signalMa = signalMa; }
    // Stores signature `curve` (0 current, 1 saved, 2 baseline) as 192 gives it: its 18 bytes,
    // the scaled spring range and the speed code it was taken at. Under the line's lock.
    void SetSignature(std::size_t curve, const std::vector<std::uint8_t>& bytes,
                      std::uint16_t lowerScaled, std::uint16_t upperScaled, std::uint8_t speed);
    // The continuous diagnostics' times (s) from now on, as 139 reads them. Under the line's
    // lock.
    void SetCounterTimes(double open, double closed, double nearClosed) {
        m_counters.open = open;
        m_counters.closed = closed;
        m_counters.nearClosed = nearClosed;
    }
    // From now on a diagnostic run whose segment ("Param2") is `segment` or later breaks off:
    // it ends with FaultCode2 bit 4 and records nothing. It breaks off at the first status read
    // (48) the master makes while it runs, or at its end if none came first, so the master's
    // next status read always finds the failure, however the clock ran between the master's
    // reads (a run that ended between a status read and an idle check would look finished).
    // Under the line's lock.
    void BreakOffDiagnostics(std::uint32_t segment) { m_breakOffSegment = segment; }

    std::optional<std::uint8_t> Refuse(const table::Row& row, const table::Values& request,
                                       SimDevice& device, TimePoint now) override;
    std::optional<std::uint8_t> Act(const table::Row& row, SimDevice& device,
                                    TimePoint now) override;
    void Prepare(const table::Row& row, SimDevice& device, TimePoint now) override;

private:
    enum class Procedure : std::uint8_t { None, Transfer, FindStops, AutoTune, Calibrate, Diag };

    void SetDefaults();
    void Advance(SimDevice& device, TimePoint now);
    float Target() const;
    // Normal mode: the signal through air action, tight shutoff and the position limits.
    float FollowSignal() const;
    float SignalPercent() const;
    void StartProcedure(Procedure procedure, std::chrono::milliseconds length, TimePoint now);
    void FinishProcedure(SimDevice& device);
    // Whether the diagnostic run going on is one BreakOffDiagnostics breaks off; the break-off,
    // which ends the run.
    bool BreaksOff() const;
    void BreakOff();
    std::uint8_t PercentComplete(TimePoint now) const;
    void Record(std::uint8_t test);
    std::chrono::milliseconds DiagLength() const;
    jvp2xr::Valve ValveNow() const;
    void TakeSignature(const jvp2xr::Valve& valve);
    std::optional<std::uint8_t> Burst(const table::Row& row, SimDevice& device);
    std::optional<std::uint8_t> SetMode(std::uint8_t mode, TimePoint now);
    std::optional<std::uint8_t> MemoryRead();
    std::optional<std::uint8_t> MemoryWrite();
    void Count(float step, double seconds);
    std::optional<std::uint8_t> SaveSignature();
    void Blocks193();
    void Buffer176();
    void FillLive(TimePoint now);
    std::uint8_t SubMode() const;

    Jvp2XrOptions m_options;
    table::TableDevice m_table;
    std::uint8_t m_mode = 3;  // 0 setup, 1 manual, 3 normal
    table::ValveState m_valve;
    Procedure m_procedure = Procedure::None;
    TimePoint m_procedureStart{};
    std::uint32_t m_betaBeforeTuning = 0;  // "Beta" when 189 started
    std::uint8_t m_diagTest = 0;
    std::vector<std::int16_t> m_recording;  // words the last test left
    std::size_t m_blockRead = 0;            // words 193 has handed out
    // Continuous diagnostics (139), reset by 140.
    struct Counters {
        table::TravelCount motion;
        double closed = 0.0;      // seconds below 1 %
        double open = 0.0;        // seconds above 99 %
        double nearClosed = 0.0;  // seconds below NearPosition, not closed
    };
    Counters m_counters;
    std::optional<std::uint32_t> m_breakOffSegment;  // BreakOffDiagnostics
    // Valve signatures, read by 192: 0 the current one (the standard signature leaves it), 1
    // the saved and 2 the baseline one (184 copies the current one there).
    struct Signature {
        std::vector<std::uint8_t> bytes;  // SignatureIn; empty: none
        std::uint16_t lowerScaled = 0;    // spring range in pressure counts
        std::uint16_t upperScaled = 0;
        std::uint8_t speed = 0;  // the speed code it was taken at
    };
    std::array<Signature, 3> m_signatures{};
    std::vector<std::uint8_t> m_memory;
    bool m_guardOpen = false;
    // 223 answers first; the new identity holds from the next request on.
    std::optional<std::uint8_t> m_pendingHartRevision;
};

}  // namespace kv::hartsim

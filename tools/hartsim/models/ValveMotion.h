#pragma once
// What the simulated table-driven positioners (JVP2, JVP) do alike between and on requests: a
// mode change that holds after a settling time, the valve's first-order lag toward its target,
// the set points of the manual commands 155-160, the I/P drive, the raw position counts, the
// spring-and-friction pressure and results of their signatures, the big-endian words of their
// recordings and the memory read that hands them out, the travel and cycle count (the JVP II XR
// counts alike) and their identity. The models' own Jvp2.md and Jvp.md give the values.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "TableDevice.h"
#include "kv/hartsim/DeviceState.h"

namespace kv::hartsim::table {

// How long a mode command of the JVP and JVP2 takes to hold.
inline constexpr std::chrono::milliseconds kValveModeSettling{1000};

// Takes the pending mode into `mode` once its settling time is over.
void SettleMode(ValveState& valve, std::uint8_t& mode, ValveState::TimePoint now);
// A mode command of the JVP and JVP2: the I/P drive stops, any mode but operating (3) holds the
// valve where it stands, and the new mode holds after kValveModeSettling. From manual (4) to
// operating with the bumpless bit (ConfigFlags1 bit 6) set, nothing is pending and true is
// returned: the caller runs the transfer instead.
bool BeginModeChange(ValveState& valve, const TableDevice& table, std::uint8_t current,
                     std::uint8_t mode, ValveState::TimePoint now);
// Moves the valve toward `target` for the time since the last step (time constant
// `lagSeconds`); returns the change in % (0 when no time passed).
float Lag(ValveState& valve, float target, ValveState::TimePoint now, double lagSeconds);
// The manual and I/P set points: 155 (the given signal set point), 156 ManualPos, 157 closed,
// 158 open, 159 `failPosition`, 160 IPOut. Returns false for any other command.
bool ApplySetPoint(ValveState& valve, std::uint8_t command, const TableDevice& table,
                   float signalSetpoint, float failPosition);
// The set point, moved by the I/P drive when 160 holds it.
float DrivenSetpoint(const ValveState& valve);
std::uint32_t IpOutput(const ValveState& valve);
// 800 counts at 0 %, 30 a %.
std::uint16_t RawPosition(float percent);
// The simulated valve's spring range: the actuator pressure at which it starts to open and the
// one that holds it fully open, friction aside (191 reports both).
constexpr float kSpringLowerPsi = 6.0F;
constexpr float kSpringUpperPsi = 18.0F;
// The spring range plus 1.5 psi friction while opening, minus it while closing.
float SignaturePressure(float percent, bool opening);
// Stores `words` big-endian into `memory` from `offset` on (wrapping at its end).
void StoreWords(std::vector<std::uint8_t>& memory, std::size_t offset,
                const std::vector<std::uint16_t>& words);
// `count` bytes of `memory` from `address` on (wrapping at its end), as 252 reads them.
std::vector<std::uint8_t> ReadMemory(const std::vector<std::uint8_t>& memory, std::size_t address,
                                     std::size_t count);

// The standard signature's results (190): response times, friction, spring range and the
// actual pressures at its ends.
void StoreSignatureResults(TableDevice& table);
// The pressure words of a device: `slope` psi a count above `offset` psi at count 0. The programs
// take a word back to psi as count x slope + offset.
struct PressureScale {
    float slope = 0.0F;
    float offset = 0.0F;
    // The word nearest `psi`, held to the signed 16 bits the programs read (0 for a scale that
    // gives no number).
    std::uint16_t Count(float psi) const;
    float Psi(std::uint16_t count) const;
};
// The spring range as the signature commands answer it (192, the JVP's 193 and 194).
struct ScaledSpringRange {
    std::uint16_t lower = 0;
    std::uint16_t upper = 0;
};
// kSpringLowerPsi..kSpringUpperPsi in the words of `scale`.
ScaledSpringRange SpringRangeIn(const PressureScale& scale);
// 192's signature as the programs read it: nine points of the opening stroke at 10, 20 .. 90 %,
// then nine of the closing stroke, each the pressure above the lower end of the spring range in
// 256ths of the range, raised by `extra` counts and held to 0..255 (the friction takes the ends
// outside the range). The range is the one SpringRangeIn answers in `scale`, taken back to psi,
// so a program that reads the curve with that range sees the valve's pressures.
std::vector<std::uint8_t> SignatureCounts(const PressureScale& scale, int extra);

// The valve's travel (% moved) and its cycles (reversals of direction) for the continuous
// diagnostics; a step within the dead band keeps the last direction.
struct TravelCount {
    double travel = 0.0;
    std::uint32_t cycles = 0;
    int direction = 0;
    void Add(float step);
    // The reset command clears travel and cycles; the last direction stays.
    void Clear() {
        travel = 0.0;
        cycles = 0;
    }
};

// A positioner of manufacturer 101 at universal revision 5, descriptor "SIM POSITIONER", with
// its firmware as hardware (bits 3..7 of HWRev), transmitter and software revision.
struct PositionerIdentity {
    std::uint8_t deviceType = 0;
    std::uint32_t deviceId = 0;
    const char* tag = "";
    const char* message = "";
};
DeviceState PositionerState(const PositionerIdentity& identity,
                            const std::array<std::uint8_t, 3>& firmware, bool writeProtected,
                            std::uint8_t polling);

}  // namespace kv::hartsim::table

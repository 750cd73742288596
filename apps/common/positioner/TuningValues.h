#pragma once
// The positioner's tuning parameter set as the tuning pages and dialogs hold it, and the device
// variables they read and write it through. Values only; any thread.

#include <cmath>

namespace kv::appkit {

struct TuningValues {
    int p = 0, i = 0, d = 0, padj = 0;
    double deadZone = 0.0;  // percent
    int beta = 0, strokeTime = 0, boost = 0, positionCompensation = 0;
    int direction = -1;  // -1 none, 0 both, 1 open, 2 closed
    int lastStoredDirection = -1;
    friend bool operator==(const TuningValues&, const TuningValues&) = default;
};

// The dead zone's device counts per percent and back (1/163.84).
inline constexpr double kDeadZoneToDevice = 163.84;
inline constexpr double kDeadZoneFromDevice = 25.0 / 4096.0;

// The device variables by name in the current map: a missing one reads as 0; setting stores the
// value and marks the variable initialised.
class TuningVariables {
public:
    virtual ~TuningVariables() = default;
    virtual double Get(const char* name) = 0;
    virtual void Set(const char* name, double value) = 0;
};

// The first byte of an integer variable's value, as the one-byte parameters (I, D, position
// compensation, boost) are read.
inline int TuningByte(double value) {
    return static_cast<int>(static_cast<unsigned char>(static_cast<int>(value)));
}

// Sets the current PID variables (not the slot ones) to the eight parameters of `v`; the
// variables object is anything with Set(name, value).
template <class Variables>
void SetTuningVariables(Variables& variables, const TuningValues& v) {
    variables.Set("PIDData DEADZONE", std::trunc(v.deadZone * kDeadZoneToDevice));
    variables.Set("PIDData BETA", v.beta);
    variables.Set("PIDData D", v.d);
    variables.Set("PIDData I", v.i);
    variables.Set("PIDData P", v.p);
    variables.Set("PIDData PADJ", v.padj);
    variables.Set("PIDData NONLIN1", v.boost);
    variables.Set("PIDData POS_COMP", v.positionCompensation);
}

}  // namespace kv::appkit

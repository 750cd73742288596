#pragma once
// Orlent JVP II XR's runs of the shared I/O Configure, lever calculator and Custom
// Characterization dialogs, with the program's options: its switch limits, help contexts, byte
// rule of the lever, and the characterization's save (the curve into the bound "Custom" and,
// where the device has it, command 172 at once). UI thread only.

#include <functional>

#include "positioner/Characterization.h"
#include "positioner/IOConfigModel.h"

class QWidget;

namespace kv::jvp2xr {

inline constexpr int kIOConfigureHelp = 1;
inline constexpr int kCustomCharacterizationHelp = 41;
inline constexpr int kLeverCalculatorHelp = 42;

kv::appkit::IOConfigOptions Jvp2xrIOOptions();
// The Configure I/O dialog on the page's values; true after OK (the values then hold the
// dialog's).
bool RunIOConfigure(kv::appkit::IOConfigValues& values, kv::appkit::IOOptionBits bits,
                    const std::function<void(int topic)>& showHelp, QWidget* parent);
// The lever calculator on the page's curve; true unless cancelled.
bool RunLeverCalculator(kv::appkit::CustomCurve& curve,
                        const std::function<void(int topic)>& showHelp, QWidget* parent);
// The Custom Characterization dialog on `curve`, read-only unless `editable`; its DoModal
// result.
int RunCustomCharacterization(kv::appkit::CustomCurve& curve, bool editable, QWidget* parent,
                              const std::function<void(int topic)>& showHelp = {});
// What a saved curve does: "Custom" takes it and, when the device has command 172, it is
// written at once, then the device is given 2000 ms. False when 172 was sent and not taken.
bool SaveCustomCurve(const kv::appkit::CustomCurve& curve);

}  // namespace kv::jvp2xr

#pragma once
// Orlent JVP's runs of the shared lever calculator and Custom Characterization dialog with the
// program's options: the compound lever's lengths up to 500 with point bytes limited to 254, the
// program's segment texts and save question, and the save of an edited curve into the bound
// "Custom" with command 172 at once (a curve the device does not take is told and not kept as
// the device's). The Configure page opens both on its copy of the curve; the HART console shows
// the curve of 211 read-only. UI thread only.

#include "positioner/Characterization.h"

class QWidget;

namespace kv::jvp {

inline constexpr char kSaveCurveQuestion[] = "Save custom characterization data?";
inline constexpr float kCompoundLeverLongest = 500.0F;

// The lever calculator on `curve`; true unless cancelled.
bool RunJvp1LeverCalculator(kv::appkit::CustomCurve& curve, QWidget* parent);
// The Custom Characterization dialog on `curve`, read-only unless `editable`; its DoModal result.
int RunJvp1CustomCharacterization(kv::appkit::CustomCurve& curve, bool editable, QWidget* parent);
// A saved curve: "Custom" takes it and 172 writes it. Not taken: told, "Custom" put back, false.
bool SaveJvp1CustomCurve(const kv::appkit::CustomCurve& curve);

}  // namespace kv::jvp

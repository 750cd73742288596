#pragma once
// The custom characterization curve: the curve editor plug-in loaded from the program folder for
// one edit of the ten "Charact Xpoint" and ten "Charact Ypoint" values, and the copies of those
// values as they were before the edit (leaving setup mode without saving puts them back).
// UI thread only.

#include <array>
#include <cstdint>
#include <string>

class QWidget;

namespace kv::pallas {

inline constexpr char kCurveModuleMissing[] =
    "Custom characterization moudle is not installed correctly.";
inline constexpr std::size_t kCurvePoints = 10;

struct CustomCurveState {
    // x1, y1, ... x10, y10 as last handed to or taken from the editor.
    std::array<std::uint8_t, 2 * kCurvePoints> points{};
    std::array<std::uint8_t, kCurvePoints> savedX{};
    std::array<std::uint8_t, kCurvePoints> savedY{};
    bool saved = false;
};
// The process's one curve.
CustomCurveState& CustomCurve();

enum class CurveEditResult { NotInstalled, Cancelled, Unchanged, Changed };

// Loads the plug-in ("CurveForge" beside the program unless `library` names another), edits the
// curve over `parent` and stores an edited curve in the variables; the editor object is freed
// before the library is unloaded. A missing plug-in or export
// is told with kCurveModuleMissing and changes nothing.
CurveEditResult EditCustomCurve(QWidget* parent, const std::string& library = "CurveForge");
// Puts the values of before the last edit back into the variables.
void RestoreCurvePoints();

}  // namespace kv::pallas

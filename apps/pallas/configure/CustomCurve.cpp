/*
 * Runs one edit of the characterization curve in a plug-in loaded for that edit, and keeps the
 * values from before it. The edit reads the x and y variables byte by byte, saves them, hands the
 * editor one interleaved array, and splits what comes back into the two variables. Saved values
 * and points live in one process-wide state, so RestoreCurvePoints can put the old curve back
 * after the editor and its library are gone.
 */
#include "configure/CustomCurve.h"

#include <algorithm>

#include "configure/ConfigureValues.h"
#include "kv/curveforge/CCurveEditObj.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/platform/DynamicLibrary.h"
#include "kv/platform/Notifier.h"
#include "settings/ApplicationRegistry.h"
#include "status/PageValues.h"
#include "workers/HartCmdPasses.h"

namespace kv::pallas {

namespace {

constexpr char kXPoints[] = "Charact Xpoint";
constexpr char kYPoints[] = "Charact Ypoint";
constexpr int kCreateVersion = 1;

void Missing() {
    kv::platform::GetNotifier().MessageBox(
        kCurveModuleMissing, kv::devframework::RegisteredApplication().productTitle, MB_OK);
}

std::array<std::uint8_t, kCurvePoints> Read(const char* name) {
    std::array<std::uint8_t, kCurvePoints> values{};
    for (std::size_t i = 0; i < kCurvePoints; ++i) {
        values[i] = PageByteAt(name, static_cast<int>(i));
    }
    return values;
}

void Write(const char* name, const std::array<std::uint8_t, kCurvePoints>& values) {
    for (std::size_t i = 0; i < kCurvePoints; ++i) {
        SetConfigByteAt(name, static_cast<int>(i), values[i]);
    }
}

}  // namespace

CustomCurveState& CustomCurve() {
    static CustomCurveState state;
    return state;
}

CurveEditResult EditCustomCurve(QWidget* parent, const std::string& library) {
    // Declared ahead of the editor pointer and alive until the function returns: the editor's
    // code, its destructor included, lies in this library and must still be loaded at the delete
    // below.
    kv::platform::DynamicLibrary plugin;
    if (!plugin.Load(kv::platform::DynamicLibrary::LibraryPath(library).string())) {
        Missing();
        return CurveEditResult::NotInstalled;
    }
    const auto create = plugin.Symbol<CreateCurveForgeObjFn>("CreateCurveForgeObj");
    if (create == nullptr) {
        Missing();
        return CurveEditResult::NotInstalled;
    }
    CCurveEditObj* editor = create(kCreateVersion);
    if (editor == nullptr) {
        return CurveEditResult::NotInstalled;
    }
    CustomCurveState& curve = CustomCurve();
    // Saved before the editor opens, so even a cancelled edit replaces the older copies.
    curve.savedX = Read(kXPoints);
    curve.savedY = Read(kYPoints);
    curve.saved = true;
    // Point i takes places 2i and 2i + 1, so the fourth point (i = 3) lies at 6 and 7.
    for (std::size_t i = 0; i < kCurvePoints; ++i) {
        curve.points[2 * i] = curve.savedX[i];
        curve.points[2 * i + 1] = curve.savedY[i];
    }
    const auto before = curve.points;
    editor->SetPoints(curve.points.data());
    CurveEditResult result = CurveEditResult::Cancelled;
    // A null result means the user cancelled: the variables stay untouched and the result keeps
    // its initial value.
    if (ICurvePoints* edited = editor->EditCurve(parent, nullptr, 0); edited != nullptr) {
        int length = 0;
        const unsigned char* points = edited->GetPoints(&length);
        if (points != nullptr) {
            // The length counts bytes and is held to the 20 that the array takes. A shorter answer
            // leaves the later points as they were: 12 bytes replace the first six pairs.
            const auto count = static_cast<std::size_t>(std::clamp(length, 0, 20));
            std::copy_n(points, count, curve.points.begin());
            std::array<std::uint8_t, kCurvePoints> x{};
            std::array<std::uint8_t, kCurvePoints> y{};
            for (std::size_t i = 0; i < kCurvePoints; ++i) {
                x[i] = curve.points[2 * i];
                y[i] = curve.points[2 * i + 1];
            }
            Write(kXPoints, x);
            Write(kYPoints, y);
        }
        // Decided by the bytes and not by how the editor was closed, so accepting the same curve
        // counts as unchanged.
        result = curve.points == before ? CurveEditResult::Unchanged : CurveEditResult::Changed;
    }
    editor->CloseEditor();
    // Freed here: left allocated, every edit would lose one editor object.
    delete editor;
    return result;
}

void RestoreCurvePoints() {
    const CustomCurveState& curve = CustomCurve();
    // Before the first edit the copies are all zeros, and writing them would wipe the curve in the
    // variables.
    if (curve.saved) {
        Write(kXPoints, curve.savedX);
        Write(kYPoints, curve.savedY);
    }
}

}  // namespace kv::pallas

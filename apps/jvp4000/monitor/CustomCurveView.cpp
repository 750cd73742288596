/*
 * Takes the custom curve from the device variables into the shell's bound values and shows it in
 * an editor loaded from a library at run time. Nothing here sends a command, so the curve
 * variables must already be filled. The library and its entry point are resolved first, so a
 * failure there leaves the bound values unchanged.
 */
#include "monitor/CustomCurveView.h"

#include <array>
#include <cstdint>
#include <memory>

#include "kv/curveforge/CCurveEditObj.h"
#include "kv/hartcmds/support/CKvHartRspOvrException.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/platform/DynamicLibrary.h"
#include "settings/FrameworkLog.h"
#include "sheet/ShellState.h"
#include "workers/HartCmdPasses.h"

namespace kv::jvp4000 {

namespace {

constexpr int kViewCurvePoints = 10;
constexpr int kEditorVersion = 1;

std::array<std::uint8_t, kViewCurvePoints> Points(const char* name) {
    CKvHartVariable* variable = kv::devframework::FindDeviceVariable(name, true);
    // A partly filled curve is refused rather than padded with zeros.
    if (variable->ActualCount() < kViewCurvePoints) {
        throw CKvHartRspOvrException();
    }
    std::array<std::uint8_t, kViewCurvePoints> points{};
    variable->GetValueAt(points.data(), 0, kViewCurvePoints);
    return points;
}

}  // namespace

void TakeCustomCurveFromReply() {
    const auto x = Points("Charact Xpoint");
    // Both axes are read before the first write, so an exception from either leaves the old curve
    // whole.
    const auto y = Points("Charact Ypoint");
    auto& custom = kv::appkit::Shell().boundValues.Custom;
    for (int i = 0; i < kViewCurvePoints; ++i) {
        // X and Y alternate: point 3 goes to elements 6 and 7, and the last point to 18 and 19.
        custom[static_cast<std::size_t>(2 * i)] = x[static_cast<std::size_t>(i)];
        custom[static_cast<std::size_t>(2 * i + 1)] = y[static_cast<std::size_t>(i)];
    }
}

void ShowCustomCurveReadOnly(QWidget* parent) {
    kv::platform::DynamicLibrary library;
    if (!library.Load("CurveForge")) {
        kv::devframework::FrameworkLog(kLogError, "CurveForge: %s", library.ErrorText().c_str());
        return;
    }
    const auto create = library.Symbol<CreateCurveForgeObjFn>("CreateCurveForgeObj");
    if (create == nullptr) {
        kv::devframework::FrameworkLog(kLogError, "CurveForge: %s", library.ErrorText().c_str());
        return;
    }
    TakeCustomCurveFromReply();
    // Declared after the library, so the editor is destroyed first, before the library object that
    // supplied its code.
    const std::unique_ptr<CCurveEditObj> editor(create(kEditorVersion));
    if (editor == nullptr) {
        return;
    }
    editor->SetPoints(kv::appkit::Shell().boundValues.Custom.data());
    (void)editor->EditCurve(parent, nullptr, 1);
    editor->CloseEditor();
}

}  // namespace kv::jvp4000

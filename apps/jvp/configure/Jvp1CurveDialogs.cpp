/*
 * Opens the two shared curve dialogs on the caller's curve and carries a saved curve to the
 * device. The lever calculator hands its edit back only through the reference, while the
 * characterization dialog has SaveJvp1CustomCurve as its afterSave hook. That save puts the curve
 * into the bound "Custom" before command 172 goes out, because the send is given no curve and
 * works on the bound values.
 */
#include "configure/Jvp1CurveDialogs.h"

#include <chrono>
#include <cstring>
#include <string>

#include "dialogs/CCustomCharDlg.h"
#include "dialogs/CLeverCalcDlg.h"
#include "hart/TableCommand.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Notifier.h"
#include "positioner/PositionerConfigure.h"
#include "startup/Jvp1Globals.h"

namespace kv::jvp {

namespace jvp1_curve_dialogs {

constexpr int kWriteCustom = 172;

kv::appkit::CustomCurve BoundCurve() {
    kv::appkit::CustomCurve curve{};
    // The length is curve.size(), a count of elements, so the copy covers the whole curve only
    // while an element is one byte wide and "Custom" is at least that long.
    std::memcpy(curve.data(), BoundBytes("Custom"), curve.size());
    return curve;
}

void SetBoundCurve(const kv::appkit::CustomCurve& curve) {
    std::memcpy(BoundBytes("Custom"), curve.data(), curve.size());
}

// 172 sends the bound "Custom"; true when the device took it, else the user is told.
bool WriteBoundCurve() {
    CmdCtrlBlock block(1, 1);
    kv::appkit::SendTableCommand(kWriteCustom, block);
    if (block.IsResponseOk()) {
        return true;
    }
    (void)kv::platform::GetNotifier().MessageBox(
        std::string("The custom characterization was not saved: the positioner did not take "
                    "command 172 (") +
            CmdCtrlBlock::GetStatusText(block.m_Status, block.m_RspWord, kWriteCustom) +
            "). The curve stays a change of the Configure page.",
        kProgramTitle, MB_OK | MB_ICONWARNING);
    return false;
}

}  // namespace jvp1_curve_dialogs

namespace cd = jvp1_curve_dialogs;

bool RunJvp1LeverCalculator(kv::appkit::CustomCurve& curve, QWidget* parent) {
    kv::appkit::LeverCalcOptions options;
    options.compoundMaxLength = kCompoundLeverLongest;
    options.bytes = curveforge::PointBytes::Limited;
    kv::appkit::CLeverCalcDlg dialog(curve, parent, std::move(options));
    return dialog.DoModal() != IDCANCEL;
}

bool SaveJvp1CustomCurve(const kv::appkit::CustomCurve& curve) {
    kv::appkit::CustomCurve stored = cd::BoundCurve();
    const bool taken = kv::appkit::SaveCustomCurve(
        curve, stored,
        [&stored] {
            // stored is captured by reference, so the bytes sent are those the shared save has put
            // there by now, not the ones read at the start.
            cd::SetBoundCurve(stored);
            return cd::WriteBoundCurve();
        },
        std::chrono::milliseconds{0});
    // Runs after a taken and a refused write alike, so that "Custom" ends up equal to whatever the
    // shared save left in stored.
    cd::SetBoundCurve(stored);
    return taken;
}

int RunJvp1CustomCharacterization(kv::appkit::CustomCurve& curve, bool editable, QWidget* parent) {
    kv::appkit::CustomCharOptions options;
    options.saveQuestion = kSaveCurveQuestion;
    options.afterSave = [](const kv::appkit::CustomCurve& saved) {
        (void)SaveJvp1CustomCurve(saved);
    };
    kv::appkit::CCustomCharDlg dialog(curve, parent, std::move(options));
    dialog.readOnly = !editable;
    return dialog.DoModal();
}

}  // namespace kv::jvp

/*
 * Each function builds its dialog on the stack, presets it, runs it modally and copies the result
 * out before the dialog is destroyed. Three of them return values only after IDOK. The lever
 * calculator instead works on the list its caller passes by reference and reports just whether it
 * was cancelled.
 */
#include "dialogs/Jvp2Dialogs.h"

#include "dialogs/CHotSwapDlg.h"
#include "dialogs/CInputTagDataDlg.h"
#include "dialogs/CInputValueDlg.h"
#include "dialogs/CLeverCalcDlg.h"
#include "dialogs/TagDataOptions.h"

namespace kv::jvp2 {

std::optional<kv::appkit::HotSwapValues> RunHotSwap(QWidget* parent) {
    kv::appkit::CHotSwapDlg dialog(parent, kv::appkit::HotSwapLayout::Range);
    if (dialog.DoModal() != IDOK) {
        return std::nullopt;
    }
    return dialog.Model().Values();
}

std::optional<std::string> RunInputText(const std::string& prompt, QWidget* parent) {
    CInputValueDlg dialog(parent);
    dialog.m_Prompt = prompt;
    if (dialog.DoModal() != IDOK) {
        return std::nullopt;
    }
    return dialog.m_Text;
}

std::optional<Jvp2TagData> RunInputTagData(const Jvp2TagData& preset, QWidget* parent) {
    CInputTagDataDlg dialog(parent);
    kv::appkit::UseLooseTagDataOptions(dialog);
    dialog.m_Tag = preset.tag;
    dialog.m_Descriptor = preset.descriptor;
    dialog.m_Day = preset.day;
    dialog.m_Month = preset.month;
    dialog.m_Year = preset.year;
    if (dialog.DoModal() != IDOK) {
        return std::nullopt;
    }
    // The order must follow the fields of Jvp2TagData: day, month and year are all bytes, so a
    // swap would compile unnoticed.
    return Jvp2TagData{dialog.m_Tag, dialog.m_Descriptor, dialog.m_Day, dialog.m_Month,
                       dialog.m_Year};
}

bool RunLeverCalculator(kv::appkit::CustomCurve& curve, QWidget* parent) {
    kv::appkit::LeverCalcOptions options;
    options.bytes = curveforge::PointBytes::LowBits;
    kv::appkit::CLeverCalcDlg dialog(curve, parent, std::move(options));
    // Any result but IDCANCEL counts as done, not IDOK alone.
    return dialog.DoModal() != IDCANCEL;
}

}  // namespace kv::jvp2

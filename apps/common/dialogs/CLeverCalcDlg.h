#pragma once
// The lever calculator: the user describes a simple or compound lever linkage between the valve
// stem and the feedback shaft; "Simple" or "Compound" checks the lengths, shows the total
// rotation (sLin4) and writes the characterization curve that compensates the linkage into the
// caller's 20-byte curve (bytes 0..15), then ends with IDOK. A refused entry shows its sLin text
// and leaves the dialog open with the values as typed; Cancel leaves the curve untouched. There
// is no OK button: Enter calculates nothing and does not end the dialog. The caller keeps the
// curve alive while the dialog runs. UI thread only.

#include <array>
#include <functional>

#include "LeverCurve.h"
#include "dialogs/DialogBase.h"
#include "positioner/Characterization.h"

class QLineEdit;
class QRadioButton;

namespace kv::appkit {

struct LeverCalcOptions {
    // Upper limit of the compound lever's stroke and arms (the simple lever's limit is 20).
    float compoundMaxLength = 20.0f;
    curveforge::PointBytes bytes = curveforge::PointBytes::Limited;
    // F1's help context; 0: F1 does nothing.
    int helpContext = 0;
    std::function<void(int context)> showHelp{};
};

class CLeverCalcDlg : public kv::dialogs::DialogBase {
    Q_OBJECT

public:
    static constexpr int IDD = 168;
    static constexpr int kIdStroke = 1269;
    static constexpr int kIdLever1 = 1101;
    static constexpr int kIdHorizontal = 1100;
    static constexpr int kIdLever2 = 1102;
    static constexpr int kIdOffset = 1103;
    static constexpr int kIdAbove = 1274;
    static constexpr int kIdBelow = 1275;
    static constexpr int kIdSimple = 1270;
    static constexpr int kIdCompound = 1271;

    explicit CLeverCalcDlg(CustomCurve& curve, QWidget* parent = nullptr,
                           LeverCalcOptions options = {});

    // The fields' values: shown when the dialog opens, read back by every calculation.
    float stroke = 0.0f;      // S
    float lever1 = 0.0f;      // L1
    float horizontal = 0.0f;  // T, percent
    float lever2 = 0.0f;      // L2
    float offset = 0.0f;      // L3
    curveforge::LinkSide linkSide = curveforge::LinkSide::Above;

    void OnSimple() { Calculate(curveforge::LeverType::Simple); }
    void OnCompound() { Calculate(curveforge::LeverType::Compound); }

protected:
    void OnInitDialog() override;
    // Enter: the dialog has no OK button, and ending it here would tell the caller a curve was
    // calculated while its bytes are unchanged.
    void OnOK() override {}

private:
    std::array<float*, 5> Members();
    bool UpdateData();
    void Calculate(curveforge::LeverType type);

    CustomCurve& m_curve;
    LeverCalcOptions m_options;
    std::array<QLineEdit*, 5> m_fields{};  // S, L1, T, L2, L3
    QRadioButton* m_above = nullptr;
    QRadioButton* m_below = nullptr;
};

}  // namespace kv::appkit

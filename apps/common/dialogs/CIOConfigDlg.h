#pragma once
// The I/O Configure dialog over IOConfigModel: the output switches, the input signal range and
// (where the program shows them) the digital input and the retransmit range values. The caller
// fills `values`, runs DoModal and, on IDOK, takes `values` back; the dialog sends nothing. A
// refused OK shows its text and keeps the dialog open. UI thread only.

#include <array>
#include <functional>

#include "dialogs/DialogBase.h"
#include "positioner/IOConfigModel.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace kv::appkit {

class CIOConfigDlg : public kv::dialogs::DialogBase {
    Q_OBJECT

public:
    static constexpr int IDD = 200;
    static constexpr std::array<int, 2> kIdFunction{1060, 1062};
    static constexpr std::array<int, 2> kIdValue{1059, 1061};
    // "Closed" and "Open" of switch 1, then of switch 2.
    static constexpr std::array<int, 4> kIdNormally{1223, 1224, 1225, 1226};
    static constexpr int kIdLowSignal = 1075;
    static constexpr int kIdHighSignal = 1076;
    static constexpr int kIdLowLabel = 1078;
    static constexpr int kIdHighLabel = 1079;
    static constexpr int kIdLrv = 1094;
    static constexpr int kIdUrv = 1095;
    static constexpr int kIdDigitalInput = 1081;

    CIOConfigDlg(IOOptionBits bits, IOConfigOptions options, QWidget* parent = nullptr);

    IOConfigValues values;
    // F1 opens the options' help context through `show`.
    void SetShowHelp(std::function<void(int context)> show);

    void OnSelChangeFunction(std::size_t which);

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    struct NumberField {
        QLineEdit* edit = nullptr;
        float& (*member)(IOConfigValues&) = nullptr;
        QString shown;  // the text put in at the opening
    };
    QWidget* BuildSwitches();
    QWidget* BuildSignals();
    QWidget* BuildInputAndRetransmit();
    void Show(NumberField& field, float& (*member)(IOConfigValues&));
    void ApplyEnabling(const IOEnabling& e);
    // False (after the number message, focus on the field) when an edit holds no number.
    bool ReadControls(IOConfigValues& read);

    IOConfigModel m_model;
    std::array<QComboBox*, 2> m_function{};
    std::array<QLineEdit*, 2> m_value{};
    std::array<QButtonGroup*, 2> m_normally{};
    QLineEdit* m_lowSignal;
    QLineEdit* m_highSignal;
    QLabel* m_lowLabel;
    QLabel* m_highLabel;
    QLineEdit* m_lrv;
    QLineEdit* m_urv;
    QCheckBox* m_digitalInput;
    std::array<NumberField, 6> m_numbers{};
};

}  // namespace kv::appkit

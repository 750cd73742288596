#pragma once
// The Hot Swap Parameters dialog over HotSwapModel, in the model's layout: rotation, direction
// (clockwise unless "Counter Clockwise" is checked), current position and open stop adjustment;
// or current position and range. OK stays open on an entry the model refuses, with the focus on
// that entry. The caller reads the model's values after IDOK. UI thread only.

#include "dialogs/DialogBase.h"
#include "dialogs/HotSwapModel.h"

class QLineEdit;
class QRadioButton;

namespace kv::appkit {

class CHotSwapDlg : public kv::dialogs::DialogBase {
    Q_OBJECT

public:
    static constexpr int IDD = 186;
    static constexpr int kIdRotation = 1091;
    static constexpr int kIdClockwise = 1266;
    static constexpr int kIdCounterClockwise = 1159;
    static constexpr int kIdPosition = 1090;
    static constexpr int kIdOpenStop = 1237;
    static constexpr int kIdRange = 1236;

    explicit CHotSwapDlg(QWidget* parent = nullptr,
                         HotSwapLayout fields = HotSwapLayout::Rotation);

    HotSwapModel& Model() { return m_model; }

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    QLineEdit* FieldEdit(HotSwapField field) const;

    HotSwapModel m_model;
    QLineEdit* m_rotation;
    QRadioButton* m_clockwise;
    QRadioButton* m_counterClockwise;
    QLineEdit* m_position;
    QLineEdit* m_openStop;
    QLineEdit* m_range;
};

}  // namespace kv::appkit

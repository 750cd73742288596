#pragma once
// The Detail Diagnostics dialog (dialog 68, "Detail Diagnostics Data"): ten vertical bars of the
// time-in-range histogram, each with its share of the total time and its hours as caption, over
// DiagDetailModel. It reads the device once before it shows; a failed read closes it with
// Cancel before it shows. UI thread only.

#include <array>

#include "diag/DiagDetailModel.h"
#include "dialogs/DialogBase.h"

class QLabel;
class QProgressBar;

namespace kv::level38900 {

class CL1DiagDetailDlg final : public kv::dialogs::DialogBase {
    Q_OBJECT

public:
    static constexpr int IDD = 68;
    static constexpr int kUnitText = 1670;
    static constexpr std::array<int, kDetailBars> kBarIds{1198, 1200, 1202, 1204, 1206,
                                                          1208, 1210, 1212, 1214, 1216};

    explicit CL1DiagDetailDlg(QWidget* parent = nullptr);

    DiagDetailModel& Model() { return m_model; }
    // Reads the device and shows the bars; false when the read failed (told already).
    bool Initialise();
    // Initialise, then the dialog modally; IDCANCEL without showing it when the read failed.
    int Open();

private:
    void ShowBars();

    DiagDetailModel m_model;
    std::array<QProgressBar*, kDetailBars> m_bars{};
    std::array<QLabel*, kDetailBars> m_captions{};
    QLabel* m_unit = nullptr;
};

}  // namespace kv::level38900

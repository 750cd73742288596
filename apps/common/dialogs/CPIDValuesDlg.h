#pragma once
// The PID Values dialog: the tuning parameters before and after an automatic tuning, side by
// side, all read-only; "Exit" closes. The caller fills both columns and runs DoModal. F1 opens
// the caller's help topic when it names one (0: F1 does nothing). A positioner without a boost
// parameter (JVP2) shows the seven rows above Boost. UI thread only.

#include <array>
#include <functional>
#include <string>

#include "dialogs/DialogBase.h"

class QLineEdit;

namespace kv::appkit {

// One column of the dialog, the dead zone as its shown text.
struct PidValueColumn {
    int p = 0, i = 0, d = 0, padj = 0, positionCompensation = 0, beta = 0;
    std::string deadZone;
    int boost = 0;
};

struct PidValuesOptions {
    bool withBoost = true;
    int helpTopic = 0;
    std::function<void(int topic)> showHelp;
};

class CPIDValuesDlg : public kv::dialogs::DialogBase {
    Q_OBJECT

public:
    static constexpr int IDD = 193;
    // Rows P, I, D, Padj, Pos Comp, Beta, Dead Zone, Boost.
    static constexpr std::array<int, 8> kIdPrevious{1258, 1259, 1260, 1261, 1262, 1263, 1270, 1272};
    static constexpr std::array<int, 8> kIdNew{1264, 1265, 1266, 1267, 1268, 1269, 1271, 1273};
    static constexpr std::size_t kBoostRow = 7;

    explicit CPIDValuesDlg(QWidget* parent = nullptr, PidValuesOptions options = {});

    PidValueColumn previous;
    PidValueColumn next;

protected:
    void OnInitDialog() override;

private:
    std::size_t RowCount() const;

    // Null past RowCount().
    std::array<QLineEdit*, 8> m_previous{};
    std::array<QLineEdit*, 8> m_new{};
    PidValuesOptions m_options;
};

}  // namespace kv::appkit

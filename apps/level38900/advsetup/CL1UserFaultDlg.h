#pragma once
// The user fault dialog (dialog 144, "Input Value") that Controller Activation on the Advanced
// Setup page opens: the fault timeout in tens of seconds (1 to 100, three digits, no sign) and
// the direction each of the two user faults drives the output, Fail High or Fail Low (Fail High
// only after a warning, Fail Low on any answer but Yes). OK (7432) stores the three values in
// their variables ("ErrorCounterLimit", "User Fault 1 FailLowHigh", "User Fault 2 FailLowHigh":
// 3 Fail Low, 4 Fail High); the page writes them later. Sends nothing. UI thread only.

#include <QDialog>
#include <array>
#include <cstdint>
#include <string_view>

class QRadioButton;

namespace kv::level38900 {

class CRangeIntEdit;

inline constexpr std::string_view kUserFaultRangeText = "Input out of Range:\n";
inline constexpr std::string_view kUserFaultTimeoutRangeText = "1 <= timeout <= 100\n";
inline constexpr std::string_view kUserFaultFailHighQuestion =
    "I would very strongly recommend not setting the fault to Fail High.\nDo you really want to "
    "proceed?";
inline constexpr std::uint8_t kUserFaultFailLow = 3;
inline constexpr std::uint8_t kUserFaultFailHigh = 4;
inline constexpr int kUserFaultMinTimeout = 1;
inline constexpr int kUserFaultMaxTimeout = 100;

class CL1UserFaultDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int IDD = 144;
    static constexpr int kTimeoutId = 1327;
    static constexpr int kOkId = 7432;
    static constexpr int kCancelId = 2;
    // Fail High / Fail Low radios of user fault 1 and 2.
    static constexpr std::array<int, 2> kFailHighIds = {1665, 1667};
    static constexpr std::array<int, 2> kFailLowIds = {1666, 1668};

    explicit CL1UserFaultDlg(QWidget* parent = nullptr);

    // The timeout OK took; the opener reads it after the dialog was accepted.
    int FaultTimeout() const { return m_faultTimeout; }
    CRangeIntEdit* TimeoutEdit() const { return m_timeout; }
    QRadioButton* FailHigh(std::size_t fault) const { return m_failHigh[fault]; }
    QRadioButton* FailLow(std::size_t fault) const { return m_failLow[fault]; }

    void OnOkButton();
    // User fault `fault` (0 or 1) was set to Fail High: the warning; Fail Low unless Yes.
    void OnFailHigh(std::size_t fault);

private:
    void OnInitDialog();

    CRangeIntEdit* m_timeout;
    std::array<QRadioButton*, 2> m_failHigh{};
    std::array<QRadioButton*, 2> m_failLow{};
    int m_faultTimeout = 0;
};

}  // namespace kv::level38900

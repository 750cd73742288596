#pragma once
// The set-up runner's dialog ("Setup Progress"): one row per task (lamp, name, status text), the
// result row, the elapsed total and task times and the buttons Continue, Cancel All and Cancel
// Current Task, all shown from SetupRunner; its timer 8 is the runner's timer. A thin view: the
// runner decides everything. UI thread only.

#include <QDialog>
#include <array>
#include <memory>

#include "setup/SetupRunner.h"

class QLabel;
class QPushButton;
class QTimer;

namespace kv::ui {
class IndicatorLamp;
}

namespace kv::appkit {

inline constexpr int kSetupProgressHelp = 19;
// A help context for a runner without F1 help.
inline constexpr int kNoSetupProgressHelp = -1;

class SetupProgressDialog final : public QDialog {
    Q_OBJECT

public:
    // Builds its runner over `tasks` with the caller's texts; `helpContext` is F1's topic.
    SetupProgressDialog(SetupTaskSet& tasks, const SetupTexts& texts,
                        const std::vector<SetupTask>& rows, QWidget* parent = nullptr,
                        int helpContext = kSetupProgressHelp);
    ~SetupProgressDialog() override;

    // Runs the tasks modally; IDOK when every task finished well, else IDCANCEL.
    int DoModal();
    SetupRunner& Runner() { return *m_runner; }
    // Shows the runner's state at once.
    void ShowRows();
    // Cancel All as its button, Escape and the Monitor's mode check give it: every row left is
    // canceled and the next tick ends the run. Nothing it meets leaves this call.
    void CancelAll();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    class Timer;
    struct RowWidgets {
        kv::ui::IndicatorLamp* lamp;
        QLabel* name;
        QLabel* status;
    };

    void OnTick();

    std::unique_ptr<Timer> m_timer;
    std::unique_ptr<SetupRunner> m_runner;
    int m_helpContext;
    QLabel* m_title;
    std::array<RowWidgets, kSetupRows> m_rows{};
    QLabel* m_total;
    QLabel* m_task;
    QPushButton* m_continue;
    QPushButton* m_cancelAll;
    QPushButton* m_cancelCurrent;
};

}  // namespace kv::appkit

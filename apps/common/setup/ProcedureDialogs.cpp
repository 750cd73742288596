/*
 * Connects the procedure code, which knows only hooks and task sets, to the Qt dialogs that show a
 * run. RunProcedureDialog opens the progress dialog modally and publishes a cancel handle in the
 * caller's slot for as long as it is open. The PID values and backup hooks look up their owner
 * window when they are called, not when they are set, so they land over the modal window of that
 * moment.
 */
#include "setup/ProcedureDialogs.h"

#include <QApplication>
#include <QMetaObject>
#include <QPointer>

#include "diagnostics/DiagnosticsPageModel.h"
#include "dialogs/CErrorDlg.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "setup/SetupProgressDialog.h"

namespace kv::appkit {

namespace {

// Copies value by value between two separate types: a value added to ProcedurePid shows in the
// dialog only once it is copied here too.
PidValueColumn Column(const ProcedurePid& pid) {
    PidValueColumn column;
    column.p = pid.p;
    column.i = pid.i;
    column.d = pid.d;
    column.padj = pid.padj;
    column.positionCompensation = pid.posComp;
    column.beta = pid.beta;
    column.deadZone = pid.deadZone;
    column.boost = pid.boost;
    return column;
}

// The open run as the Monitor's mode check reaches it: Cancel All posted, as the check may run
// inside a step's wait.
class OpenRun final : public RunningProcedure {
public:
    explicit OpenRun(SetupProgressDialog& d) : m_dialog(&d) {}
    void Cancel() override {
        // The posted call may run after this OpenRun is gone, so it captures its own guarded
        // pointer rather than `this`.
        QPointer<SetupProgressDialog> dialog = m_dialog;
        QMetaObject::invokeMethod(
            dialog.data(),
            [dialog] {
                if (!dialog.isNull()) {
                    dialog->CancelAll();
                }
            },
            Qt::QueuedConnection);
    }

private:
    QPointer<SetupProgressDialog> m_dialog;
};

}  // namespace

QWidget* ProcedureOwner(QWidget* fallback) {
    QWidget* runner = QApplication::activeModalWidget();
    return runner != nullptr ? runner : fallback;
}

TaskRun RunProcedureDialog(SetupTaskSet& tasks, const SetupTexts& texts,
                           const std::vector<SetupTask>& rows, QWidget* parent, int helpContext,
                           RunningProcedure*& openRun) {
    SetupProgressDialog dialog(tasks, texts, rows, parent, helpContext);
    OpenRun open(dialog);
    RunningProcedure* previous = openRun;
    openRun = &open;
    // Declared after `dialog` and `open`, so it is destroyed first: the slot gets its old value
    // back while both still exist, also when DoModal throws, and never points to a dead handle.
    // Putting back `previous` instead of null keeps an outer run reachable after a nested one.
    struct Restore {
        RunningProcedure*& slot;
        RunningProcedure* previous;
        ~Restore() { slot = previous; }
    } restore{openRun, previous};
    const int result = dialog.DoModal();
    return {result, dialog.Runner().RunEnd()};
}

void ShowProcedurePidValues(QWidget* owner, const ProcedurePid& before, const ProcedurePid& after,
                            PidValuesOptions options) {
    CPIDValuesDlg dialog(owner, std::move(options));
    dialog.previous = Column(before);
    dialog.next = Column(after);
    (void)dialog.DoModal();
}

std::function<std::pair<bool, bool>()> ProcedureBackupTask(
    QWidget* parent, std::function<int(QWidget* owner)> createAutoReport,
    std::function<ProcedureBackupHooks(std::function<int()> report)> backupHooks) {
    return [parent, make = std::move(createAutoReport), backupHooks = std::move(backupHooks)] {
        // Looked up once, before the backup starts, so the report made at its end gets the window
        // that was on top at the start.
        QWidget* owner = ProcedureOwner(parent);
        std::function<int()> report;
        // An empty std::function would throw when called, so `report` stays empty too and
        // WriteProcedureBackup skips the report.
        if (make) {
            report = [owner, make] { return make(owner); };
        }
        const BackupOutcome outcome = WriteProcedureBackup(backupHooks(report));
        return std::pair{outcome.written, outcome.reported};
    };
}

DiagGraphRequest CheckStepGraphRequest() {
    DiagGraphRequest request;
    request.kind = static_cast<int>(DiagDataKind::StepTest);
    request.xTitle = std::string(kv::rc::ProgramText("sDG17"));
    request.yTitle = std::string(kv::rc::ProgramText("sDG16"));
    return request;
}

bool ShowProcedureError(const std::string& text) {
    CErrorDlg dialog(nullptr);
    dialog.m_Message = text;
    return dialog.DoModal() == IDCANCEL;
}

void SetProcedureDialogs(ProcedureHooks& hooks, QWidget* parent, const char* title,
                         std::function<void(int topic)> showHelp, bool withBoost) {
    // Captures the pointer, not the text: `title` must outlive the hooks, as a string literal
    // does.
    hooks.message = [title](const std::string& text) {
        (void)kv::platform::GetNotifier().MessageBox(text, title, MB_OK);
    };
    hooks.errorDialog = ShowProcedureError;
    hooks.showHelp = std::move(showHelp);
    // `parent` is kept as a plain pointer and must still exist whenever this hook runs with no
    // modal window open.
    hooks.showPidValues = [parent, withBoost](const ProcedurePid& before,
                                              const ProcedurePid& after) {
        PidValuesOptions options;
        options.withBoost = withBoost;
        ShowProcedurePidValues(ProcedureOwner(parent), before, after, options);
    };
}

}  // namespace kv::appkit

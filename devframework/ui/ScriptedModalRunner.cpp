/*
 * Stands in for the modal runner and answers each dialog with the next queued step. Runners nest,
 * so they must be destroyed in reverse order of construction for the right one to be restored.
 */
#include "ui/ScriptedModalRunner.h"

#include <QCoreApplication>
#include <QDialog>
#include <QMessageBox>
#include <QThread>

namespace kv::ui {

ScriptedModalRunner::ScriptedModalRunner() : m_previous(SetModalRunner(this)) {}

ScriptedModalRunner::~ScriptedModalRunner() {
    SetModalRunner(m_previous);
}

void ScriptedModalRunner::QueueResult(int result, std::function<void(QDialog&)> act) {
    m_steps.push_back(Step{result, std::move(act)});
}

int ScriptedModalRunner::Run(QDialog& dialog) {
    Record record;
    record.objectName = dialog.objectName();
    record.title = dialog.windowTitle();
    if (const auto* box = qobject_cast<const QMessageBox*>(&dialog)) {
        record.text = box->text();
    }
    if (const QWidget* parent = dialog.parentWidget()) {
        record.parentWindow = parent->window()->objectName();
    }
    record.onUiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
    // Recorded before the queue is looked at, so unexpected dialogs show up too.
    m_records.push_back(record);

    if (m_steps.empty()) {
        ++m_unexpected;
        return 0;
    }
    // Taken off the queue before it acts, so a dialog opened from within the action gets the
    // following step.
    Step step = std::move(m_steps.front());
    m_steps.pop_front();
    if (step.act) {
        step.act(dialog);
    }
    dialog.setResult(step.result);
    return step.result;
}

}  // namespace kv::ui

#pragma once
// For tests: answers modal dialogs (message boxes of QtNotifier included) from a queue and records
// which dialog was asked, so that no test blocks on a window. Installs itself on construction and
// restores the previous runner on destruction. UI thread only, like every modal dialog.

#include <QString>
#include <deque>
#include <functional>
#include <vector>

#include "ui/ModalRunner.h"

namespace kv::ui {

class ScriptedModalRunner final : public ModalRunner {
public:
    // What the script does with one dialog: optionally act on it (fill fields, press buttons),
    // then return `result` as exec() would.
    struct Step {
        int result = 0;
        std::function<void(QDialog&)> act;
    };
    struct Record {
        QString objectName;
        QString title;
        QString text;          // a message box's text, empty for other dialogs
        QString parentWindow;  // objectName of the window it was parented to, empty for none
        bool onUiThread = false;
    };

    ScriptedModalRunner();
    ~ScriptedModalRunner() override;
    ScriptedModalRunner(const ScriptedModalRunner&) = delete;
    ScriptedModalRunner& operator=(const ScriptedModalRunner&) = delete;

    void QueueResult(int result, std::function<void(QDialog&)> act = {});
    const std::vector<Record>& Records() const { return m_records; }
    // Dialogs that found the queue empty; they were answered with 0 (rejected).
    int Unexpected() const { return m_unexpected; }

    int Run(QDialog& dialog) override;

private:
    ModalRunner* m_previous;
    std::deque<Step> m_steps;
    std::vector<Record> m_records;
    int m_unexpected = 0;
};

}  // namespace kv::ui

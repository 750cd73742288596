#pragma once
// The seam every modal dialog runs through, so that tests answer dialogs from a script instead of
// blocking on a window. Programs call RunModal(dialog) where they would call exec(); the runner in
// force is the production one (exec()) unless a test installs ScriptedModalRunner. UI thread only.

class QDialog;

namespace kv::ui {

class ModalRunner {
public:
    virtual ~ModalRunner() = default;
    // Runs `dialog` modally and returns its result code.
    virtual int Run(QDialog& dialog) = 0;
};

// Runs `dialog` through the runner in force.
int RunModal(QDialog& dialog);
// Installs a runner (nullptr restores exec()) and returns the previous one; the caller keeps
// ownership.
ModalRunner* SetModalRunner(ModalRunner* runner);

}  // namespace kv::ui

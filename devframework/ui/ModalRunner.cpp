/*
 * Sends a dialog to the installed runner, or to exec() when none is set.
 */
#include "ui/ModalRunner.h"

#include <QDialog>
#include <atomic>

namespace kv::ui {

namespace {

class ExecRunner final : public ModalRunner {
public:
    int Run(QDialog& dialog) override { return dialog.exec(); }
};

ExecRunner g_execRunner;
// Null stands for g_execRunner, so SetModalRunner returns nullptr, which can be passed back to
// restore it.
std::atomic<ModalRunner*> g_runner{nullptr};

}  // namespace

int RunModal(QDialog& dialog) {
    ModalRunner* runner = g_runner.load(std::memory_order_acquire);
    return (runner != nullptr ? *runner : static_cast<ModalRunner&>(g_execRunner)).Run(dialog);
}

ModalRunner* SetModalRunner(ModalRunner* runner) {
    return g_runner.exchange(runner);
}

}  // namespace kv::ui

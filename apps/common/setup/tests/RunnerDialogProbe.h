#pragma once
// For the window tests of the Setup Progress dialog: its runner ticked as the dialog's timer 8
// would on the test's clock, and the rows, lamps and buttons as people see them; the dialog
// started and shown with its probe. UI thread only.

#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "MapSetupDevice.h"
#include "setup/BoundProcedureTasks.h"
#include "setup/SetupProgressDialog.h"
#include "ui/ColorRef.h"
#include "ui/IndicatorLamp.h"

namespace kv::appkit::test {

// The hooks of a run in a window test: no message box, the backup written and its report made,
// every step response collected. The test adds the device's mode changes and watch.
inline ProcedureHooks QuietRunHooks() {
    ProcedureHooks hooks;
    hooks.message = [](const std::string&) {};
    hooks.writeBackup = [] { return std::pair{true, true}; };
    hooks.collection.collectStepResponse = [](double, double, int) { return true; };
    return hooks;
}

class RunnerDialogProbe {
public:
    static constexpr int kMaxTicks = 200;

    // `dialog`, whose ticks let their period go by through `pass` (AdvanceOf a fake clock, or
    // SleepOnClock on the line tests' fast clock).
    RunnerDialogProbe(SetupProgressDialog& dialog, PassTime pass)
        : m_dialog(dialog), m_pass(std::move(pass)) {}

    // Ticks the runner as the dialog's timer would, the rows shown after each tick, until `until`
    // holds (empty: the run has finished), the timer is off or `maxTicks` ticks ran. Whether
    // `until` holds then.
    [[nodiscard]] bool TickUntil(const std::function<bool()>& until = {},
                                 int maxTicks = kMaxTicks) {
        SetupRunner& runner = m_dialog.Runner();
        TickRun(
            runner, [this] { return ArmedMs(); }, m_pass, maxTicks, until,
            [this](SetupRunner&) { m_dialog.ShowRows(); });
        return until ? until() : runner.Finished();
    }

    QString Status(int row) const {
        const auto* status = Child<QLabel>(QStringLiteral("status%1").arg(row));
        return status == nullptr ? QString() : status->text();
    }
    kv::ui::IndicatorLamp* Lamp(int row) const {
        return Child<kv::ui::IndicatorLamp>(QStringLiteral("lamp%1").arg(row));
    }
    QPushButton* Button(const char* name) const {
        return Child<QPushButton>(QString::fromLatin1(name));
    }
    bool Enabled(const char* name) const {
        const QPushButton* button = Button(name);
        return button != nullptr && button->isEnabled();
    }
    // The lamp of `row`: shown, lit steady in `colour` (a COLORREF).
    void ExpectSteadyLamp(int row, std::uint32_t colour) const {
        SCOPED_TRACE(row);
        const kv::ui::IndicatorLamp* lamp = Lamp(row);
        ASSERT_NE(lamp, nullptr);
        EXPECT_TRUE(lamp->isVisibleTo(&m_dialog));
        EXPECT_TRUE(lamp->IsLit());
        EXPECT_FALSE(lamp->IsBlinking());
        EXPECT_EQ(lamp->LitColor(), kv::ui::ColorFromColorRef(colour));
    }

private:
    // The period the dialog's timer 8 is armed with; 0 while it is off.
    int ArmedMs() const {
        const auto* timer = Child<QTimer>(QStringLiteral("setupTimer"));
        return timer != nullptr && timer->isActive() ? timer->interval() : 0;
    }
    template <class Object>
    Object* Child(const QString& name) const {
        Object* child = m_dialog.findChild<Object*>(name);
        if (child == nullptr) {
            ADD_FAILURE() << "the runner dialog has no " << name.toStdString();
        }
        return child;
    }

    SetupProgressDialog& m_dialog;
    PassTime m_pass;
};

// The Setup Progress dialog over `tasks` with `rows`, started and shown, and its probe.
struct RunnerWindow {
    RunnerWindow(SetupTaskSet& tasks, const SetupTexts& texts, const std::vector<SetupTask>& rows,
                 PassTime pass, int helpContext = kSetupProgressHelp)
        : dialog(tasks, texts, rows, nullptr, helpContext), probe(dialog, std::move(pass)) {
        EXPECT_TRUE(dialog.Runner().Start());
        dialog.show();
    }
    const SetupRunner& Runner() { return dialog.Runner(); }

    SetupProgressDialog dialog;
    RunnerDialogProbe probe;
};

}  // namespace kv::appkit::test

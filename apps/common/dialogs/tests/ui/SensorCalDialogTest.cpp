// The Sensor Calibration dialog offscreen: each end takes a number and closes with IDOK, a text
// that is no number stays with its message, the high end can be switched off; the picture is
// kept for people to look at.

#include "dialogs/CSensorCalDlg.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QPushButton>

#include "Screenshots.h"
#include "kv/platform/Notifier.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::appkit {
namespace sensor_cal_dialog_test {

template <class T>
T* SensorControl(QDialog& dialog, int id) {
    return dialog.findChild<T*>(kv::dialogs::ControlName(id));
}

TEST(SensorCalDialogTest, EachEndTakesANumber) {
    struct EndCase {
        const char* name;
        const char* entry;
        int button;
        int result;
        SensorCalModel::Result end;
        float value;
    };
    // Blanks around a number are accepted, so " 19.9 " gives 19.9. "4mA" is refused although it
    // starts with a digit: the dialog stays open with result 0, and the model keeps no end and the
    // value 0.
    const EndCase cases[] = {
        {"low", "4.02", CSensorCalDlg::kIdSetLow, IDOK, SensorCalModel::kLow, 4.02F},
        {"high", " 19.9 ", CSensorCalDlg::kIdSetHigh, IDOK, SensorCalModel::kHigh, 19.9F},
        {"notANumber", "4mA", CSensorCalDlg::kIdSetLow, 0, SensorCalModel::kNone, 0.0F},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        kv::platform::ScriptedNotifier notifier;
        kv::ui::ScriptedModalRunner runner;
        int closedWith = 0;
        CSensorCalDlg dialog;
        // The model belongs to the dialog and is filled before DoModal, then read again after it
        // for the chosen end and value.
        dialog.Model().units = "mA";
        runner.QueueResult(IDOK, [&](QDialog& d) {
            SensorControl<QLineEdit>(d, CSensorCalDlg::kIdValue)->setText(c.entry);
            SensorControl<QPushButton>(d, c.button)->click();
            // Read right after the click, so it holds the code the button closed with, or 0 when
            // the entry was refused.
            closedWith = d.result();
            d.resize(360, 120);
            const QString dir = kv::ui::test::ArtifactsDir(QStringLiteral("appkit"));
            QDir().mkpath(dir);
            // Each case saves under the same name, so the picture left after a full run is that of
            // the last case.
            kv::ui::test::Render(d, 1.0).save(dir + "/sensor_calibration.png");
        });
        dialog.DoModal();
        EXPECT_EQ(closedWith, c.result);
        EXPECT_EQ(dialog.Model().GetResult(), c.end);
        EXPECT_FLOAT_EQ(dialog.Model().Value(), c.value);
        // The message belongs to a refusal only: an accepted entry must close without a box.
        EXPECT_EQ(notifier.Boxes().size(), c.result == IDOK ? 0U : 1U);
    }
}

TEST(SensorCalDialogTest, TheHighEndCanBeSwitchedOff) {
    kv::ui::ScriptedModalRunner runner;
    // Starts as true, so the check below passes only if the script really saw the button disabled.
    bool highEnabled = true;
    CSensorCalDlg dialog;
    dialog.Model().disableHigh = true;
    runner.QueueResult(IDCANCEL, [&](QDialog& d) {
        highEnabled = SensorControl<QPushButton>(d, CSensorCalDlg::kIdSetHigh)->isEnabled();
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_FALSE(highEnabled);
    // Cancelling must leave the model without a chosen end.
    EXPECT_EQ(dialog.Model().GetResult(), SensorCalModel::kNone);
}

}  // namespace sensor_cal_dialog_test
}  // namespace kv::appkit

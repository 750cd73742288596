// The Advanced Tuning and PID Values dialogs offscreen: editing only on slot 0, the slot's values
// shown after a change, a refused set keeping the dialog open with its message, an accepted one
// coming back only while editable, the variables restored by either button; the pictures are
// kept for people to look at.

#include <gtest/gtest.h>

#include <vector>

#include "positioner/tests/MapTuningVariables.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <map>
#include <string>

#include "Screenshots.h"
#include "dialogs/CAdvTuningDlg.h"
#include "dialogs/CPIDValuesDlg.h"
#include "kv/platform/Notifier.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::appkit {
namespace tuning_dialogs_test {

using test::MapTuningVariables;

QLineEdit* TuningEdit(QDialog& dialog, int id) {
    return dialog.findChild<QLineEdit*>(kv::dialogs::ControlName(id));
}

void SaveTuningShot(QDialog& dialog, const char* name) {
    const QString dir = kv::ui::test::ShotsDir();
    QDir().mkpath(dir);
    dialog.adjustSize();
    kv::ui::test::Render(dialog, 1.0).save(dir + "/" + name);
}

TuningValues PageTuning() {
    TuningValues v;
    v.p = 120;
    v.i = 30;
    v.d = 8;
    v.padj = 15;
    v.deadZone = 0.25;
    v.beta = 2;
    v.boost = 4;
    v.positionCompensation = 9;
    return v;
}

std::map<std::string, double> SlotVariables(int selector) {
    return {{"PIDData Selector", selector},
            {"PIDData P", 120},
            {"PIDData I", 30},
            {"PIDData D", 8},
            {"PIDData PADJ", 15},
            {"PIDData DEADZONE", 40},
            {"PIDData BETA", 2},
            {"PIDData NONLIN1", 4},
            {"PIDData POS_COMP", 9},
            {"PIDData P_0", 300},
            {"PIDData I_0", 40},
            {"PIDData POS_COMP_0", 6},
            {"PIDData NOLIN1_0", 3}};
}

TEST(TuningDialogsTest, AdvancedTuningEditsOnlySlotZeroAndChecksOnOk) {
    kv::platform::ScriptedNotifier notifier;
    kv::ui::ScriptedModalRunner runner;
    MapTuningVariables variables;
    variables.values = SlotVariables(3);
    bool enabledAtOpen = true, enabledOnZero = false, stayedOpen = false;
    bool enabledAfterRefusal = false;
    double selectorAfterRefusal = -1;
    QString shownP;
    runner.QueueResult(IDOK, [&](QDialog& d) {
        auto& dialog = static_cast<CAdvTuningDlg&>(d);
        enabledAtOpen = TuningEdit(d, 1080)->isEnabled();
        dialog.findChild<QComboBox*>(kv::dialogs::ControlName(CAdvTuningDlg::kIdSlot))
            ->setCurrentIndex(0);
        dialog.OnSelChangeSlot(0);
        enabledOnZero = TuningEdit(d, 1080)->isEnabled();
        shownP = TuningEdit(d, 1080)->text();
        SaveTuningShot(d, "appkit-advanced-tuning.png");
        TuningEdit(d, 1080)->setText("5");
        TuningEdit(d, 1083)->setText("4");
        d.findChild<QPushButton*>(kv::dialogs::ControlName(IDOK))->click();
        stayedOpen = d.result() == 0;
        selectorAfterRefusal = variables.values.at("PIDData Selector");
        enabledAfterRefusal = TuningEdit(d, 1080)->isEnabled();
        TuningEdit(d, 1083)->setText("5");
        TuningEdit(d, 1084)->setText("");
        d.findChild<QPushButton*>(kv::dialogs::ControlName(IDOK))->click();
    });
    // Opened on slot 3 the page may not edit; slot 0 chosen in the dialog makes it editable.
    const std::optional<TuningValues> back =
        RunAdvancedTuning(variables, PageTuning(), true, nullptr);
    EXPECT_FALSE(enabledAtOpen);
    EXPECT_TRUE(enabledOnZero);
    EXPECT_EQ(shownP, QStringLiteral("300"));
    EXPECT_TRUE(stayedOpen);
    // The refused OK kept slot 0 chosen and editable, so the corrected second OK hands the
    // values back instead of closing with them silently dropped.
    EXPECT_EQ(selectorAfterRefusal, 0.0);
    EXPECT_TRUE(enabledAfterRefusal);
    ASSERT_EQ(notifier.Boxes().size(), 1U);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->p, 5);
    EXPECT_EQ(back->padj, 5);
    EXPECT_EQ(back->deadZone, 0.0);
    EXPECT_EQ(back->boost, 3);
    // Both closings gave the current variables their opening values back.
    // (the dead zone 0.25 % goes back as trunc(0.25 x 163.84) = 40).
    EXPECT_EQ(variables.values, SlotVariables(3));
}

TEST(TuningDialogsTest, AdvancedTuningGivesNothingBackUnlessEditableOnOk) {
    struct ReturnCase {
        const char* name;
        int closeSlot;
        int button;
        bool wantValues;
    };
    const ReturnCase cases[] = {
        {"okOnSlotZero", 0, IDOK, true},
        // Slot 4's stored values (all 0 here) would fail the checks, but they cannot be
        // edited and go back to nobody: OK closes without a box.
        {"okOnSlotFour", 4, IDOK, false},
        {"cancelOnSlotZero", 0, IDCANCEL, false},
    };
    for (const ReturnCase& c : cases) {
        SCOPED_TRACE(c.name);
        kv::platform::ScriptedNotifier notifier;
        kv::ui::ScriptedModalRunner runner;
        MapTuningVariables variables;
        variables.values = SlotVariables(0);
        runner.QueueResult(c.button, [&](QDialog& d) {
            static_cast<CAdvTuningDlg&>(d).OnSelChangeSlot(c.closeSlot);
            d.findChild<QPushButton*>(kv::dialogs::ControlName(c.button))->click();
        });
        const auto back = RunAdvancedTuning(variables, PageTuning(), true, nullptr);
        EXPECT_EQ(back.has_value(), c.wantValues);
        EXPECT_EQ(variables.values, SlotVariables(0));
        EXPECT_TRUE(notifier.Boxes().empty());
    }
}

TEST(TuningDialogsTest, PidValuesShowsBothColumnsReadOnly) {
    kv::ui::ScriptedModalRunner runner;
    CPIDValuesDlg dialog;
    dialog.previous = {100, 20, 10, 0, 10, 0, "0.50", 5};
    dialog.next = {140, 25, 12, -5, 11, 1, "0.75", 6};
    QString previousDeadZone, newP;
    bool readOnly = false;
    runner.QueueResult(IDOK, [&](QDialog& d) {
        previousDeadZone = TuningEdit(d, 1270)->text();
        newP = TuningEdit(d, 1264)->text();
        readOnly = TuningEdit(d, 1273)->isReadOnly();
        SaveTuningShot(d, "appkit-pid-values.png");
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(previousDeadZone, QStringLiteral("0.50"));
    EXPECT_EQ(newP, QStringLiteral("140"));
    EXPECT_TRUE(readOnly);
}

// JVP2's dialog: seven rows (no Boost); unset members read 0 and empty dead zones.
TEST(TuningDialogsTest, PidValuesWithoutBoostShowsSevenRows) {
    kv::ui::ScriptedModalRunner runner;
    PidValuesOptions options;
    options.withBoost = false;
    CPIDValuesDlg dialog(nullptr, options);
    std::vector<QString> previous, next;
    bool boostShown = true;
    runner.QueueResult(IDOK, [&](QDialog& d) {
        for (std::size_t row = 0; row < CPIDValuesDlg::kBoostRow; ++row) {
            previous.push_back(TuningEdit(d, CPIDValuesDlg::kIdPrevious[row])->text());
            next.push_back(TuningEdit(d, CPIDValuesDlg::kIdNew[row])->text());
        }
        boostShown = TuningEdit(d, CPIDValuesDlg::kIdPrevious[CPIDValuesDlg::kBoostRow]) != nullptr ||
                     TuningEdit(d, CPIDValuesDlg::kIdNew[CPIDValuesDlg::kBoostRow]) != nullptr;
        SaveTuningShot(d, "appkit-pid-values-jvp2.png");
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    const std::vector<QString> unset{"0", "0", "0", "0", "0", "0", ""};
    EXPECT_EQ(previous, unset);
    EXPECT_EQ(next, unset);
    EXPECT_FALSE(boostShown);
}

}  // namespace tuning_dialogs_test
}  // namespace kv::appkit

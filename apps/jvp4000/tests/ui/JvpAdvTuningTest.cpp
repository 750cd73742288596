// Advanced Tuning as Orlent JVp4000 opens it: OK (control 3) and Cancel put back only the slot
// chosen at the opening and never write a PID variable; OK after browsing another slot hands
// back the opening slot's values; a refused set keeps the dialog open; F1 opens topic 24.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Screenshots.h"
#include "dialogs/CAdvTuningDlg.h"
#include "dialogs/JvpDialogHelp.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "positioner/tests/MapTuningVariables.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::jvp4000::jvp_adv_tuning_test {
namespace {

using kv::appkit::CAdvTuningDlg;
using kv::appkit::TuningValues;

QLineEdit* AdvEdit(QDialog& dialog, int id) {
    return dialog.findChild<QLineEdit*>(kv::dialogs::ControlName(id));
}

void ClickAdvButton(QDialog& dialog, int id) {
    auto* button = dialog.findChild<QPushButton*>(kv::dialogs::ControlName(id));
    ASSERT_NE(button, nullptr) << "no button " << id;
    ASSERT_FALSE(button->isHidden()) << "button " << id << " is hidden";
    button->click();
}

TuningValues AdvPageValues() {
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

// The device variables as the page left them: the current PID values differ from the page's
// (an edit not yet applied), so a dialog that wrote them would show here. Slot 2 holds its own.
std::map<std::string, double> AdvDeviceVariables() {
    return {{"PIDData Selector", 0},  {"PIDData P", 100},      {"PIDData I", 20},
            {"PIDData D", 5},         {"PIDData PADJ", 10},    {"PIDData DEADZONE", 30},
            {"PIDData BETA", 1},      {"PIDData NONLIN1", 2},  {"PIDData POS_COMP", 7},
            {"PIDData P_2", 400},     {"PIDData I_2", 44},     {"PIDData D_2", 11},
            {"PIDData PADJ_2", -20},  {"PIDData BETA_2", 3},   {"PIDData NOLIN1_2", 5},
            {"PIDData POS_COMP_2", 12}, {"PIDData DEADZONE_2", 80}};
}

TEST(JvpAdvTuningTest, ClosingPutsBackOnlyTheOpeningSlot) {
    struct AdvCloseCase {
        const char* name;
        int browseSlot;     // -1: none
        const char* newP;   // typed into P on the opening slot; null: nothing
        int button;
        std::optional<int> wantP;  // P handed back; none: nothing handed back
    };
    const AdvCloseCase cases[] = {
        {"okAfterAnotherSlot", 2, nullptr, kAdvTuningOkId, 120},
        {"okAfterEditOnOpeningSlot", -1, "150", kAdvTuningOkId, 150},
        {"editThenAnotherSlotThenOk", 2, "150", kAdvTuningOkId, 120},
        {"cancelAfterAnotherSlot", 2, nullptr, IDCANCEL, std::nullopt},
    };
    for (const AdvCloseCase& c : cases) {
        SCOPED_TRACE(c.name);
        kv::platform::ScriptedNotifier notifier;
        kv::ui::ScriptedModalRunner runner;
        kv::appkit::test::MapTuningVariables variables;
        variables.values = AdvDeviceVariables();
        QString browsedP;
        runner.QueueResult(c.button == IDCANCEL ? IDCANCEL : IDOK, [&](QDialog& d) {
            auto& dialog = static_cast<CAdvTuningDlg&>(d);
            if (c.newP != nullptr) {
                AdvEdit(d, 1080)->setText(QString::fromLatin1(c.newP));
            }
            if (c.browseSlot >= 0) {
                dialog.OnSelChangeSlot(c.browseSlot);
                browsedP = AdvEdit(d, 1080)->text();
            }
            ClickAdvButton(d, c.button);
        });
        const std::optional<TuningValues> back = kv::appkit::RunAdvancedTuning(
            variables, AdvPageValues(), true, nullptr, JvpAdvTuningOptions());
        if (c.browseSlot >= 0) {
            EXPECT_EQ(browsedP, QStringLiteral("400")) << "the browsed slot's values were shown";
        }
        ASSERT_EQ(back.has_value(), c.wantP.has_value());
        if (back) {
            EXPECT_EQ(back->p, *c.wantP);
            EXPECT_EQ(back->padj, 15);
            EXPECT_EQ(back->boost, 4);
        }
        // The selector is back on slot 0 and no current PID variable was written.
        EXPECT_EQ(variables.values, AdvDeviceVariables());
        EXPECT_TRUE(notifier.Boxes().empty());
    }
}

TEST(JvpAdvTuningTest, RefusedSetKeepsTheDialogOpen) {
    kv::platform::ScriptedNotifier notifier;
    kv::ui::ScriptedModalRunner runner;
    kv::appkit::test::MapTuningVariables variables;
    variables.values = AdvDeviceVariables();
    bool stayedOpen = false;
    runner.QueueResult(IDOK, [&](QDialog& d) {
        AdvEdit(d, 1080)->setText("5");
        AdvEdit(d, 1083)->setText("4");
        ClickAdvButton(d, kAdvTuningOkId);
        stayedOpen = d.result() == 0;
        AdvEdit(d, 1083)->setText("5");
        ClickAdvButton(d, kAdvTuningOkId);
    });
    const std::optional<TuningValues> back = kv::appkit::RunAdvancedTuning(
        variables, AdvPageValues(), true, nullptr, JvpAdvTuningOptions());
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(notifier.Boxes().size(), 1U);
    EXPECT_EQ(notifier.Boxes()[0].text, std::string(kv::rc::ProgramText("sCL2_18")));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->p + back->padj, 10);
    EXPECT_EQ(variables.values, AdvDeviceVariables());
}

TEST(JvpAdvTuningTest, TemplateShowsOkThreeAndOpensTopic24OnF1) {
    kv::appkit::test::MapTuningVariables variables;
    variables.values = AdvDeviceVariables();
    kv::appkit::AdvTuningOptions options = JvpAdvTuningOptions();
    ASSERT_TRUE(static_cast<bool>(options.showHelp)) << "the program's help pages open it";
    std::vector<int> topics;
    options.showHelp = [&](int topic) { topics.push_back(topic); };
    CAdvTuningDlg dialog(variables, AdvPageValues(), true, nullptr, options);
    dialog.show();
    EXPECT_NE(dialog.findChild<QPushButton*>(kv::dialogs::ControlName(kAdvTuningOkId)), nullptr);
    EXPECT_EQ(dialog.findChild<QPushButton*>(kv::dialogs::ControlName(IDOK)), nullptr);
    QTest::keyClick(&dialog, Qt::Key_F1);
    EXPECT_EQ(topics, (std::vector<int>{24}));
    EXPECT_TRUE(kv::ui::test::SaveRendered(dialog, kv::ui::test::ShotsDir(),
                                           QStringLiteral("p55a-advanced-tuning.png")));
    dialog.close();
}

}  // namespace
}  // namespace kv::jvp4000::jvp_adv_tuning_test

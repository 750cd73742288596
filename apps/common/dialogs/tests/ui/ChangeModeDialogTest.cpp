/*
 * Drives the Change Mode dialog through its radio buttons, its accept and reject, and the F1 key.
 * The choices come from InitialModeChoices, so the test covers how the dialog shows them and which
 * mode it reports. ChooseMode, which runs the dialog modally, is tested through a scripted runner.
 */
#include "dialogs/CChangeModeDlg.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QRadioButton>
#include <QTest>
#include <vector>

#include "Screenshots.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::appkit {
namespace {

TEST(ChangeModeDialogTest, ShowsTheChoicesAndGivesTheChosenMode) {
    const ModeChoices choices = InitialModeChoices(0, kModeNormal, 1);
    CChangeModeDlg dialog(choices, {});
    EXPECT_TRUE(dialog.Radio(0)->isChecked());
    EXPECT_TRUE(dialog.Radio(1)->isEnabled());
    EXPECT_FALSE(dialog.Radio(2)->isEnabled()) << "level 1 may not choose Setup";
    dialog.Radio(1)->setChecked(true);
    dialog.accept();
    EXPECT_EQ(dialog.ChosenMode(), kModeManual);

    // The same dialog is rejected after an accept: the manual mode chosen before must not survive
    // the cancel.
    dialog.reject();
    EXPECT_EQ(dialog.ChosenMode(), kNoMode);

    dialog.resize(220, 170);
    const QString dir = kv::ui::test::ArtifactsDir(QStringLiteral("appkit"));
    QDir().mkpath(dir);
    EXPECT_TRUE(kv::ui::test::Render(dialog, 1.0).save(dir + QStringLiteral("/change_mode.png")));
}

TEST(ChangeModeDialogTest, NothingChosenIsNoModeAndF1OpensTheTopicWhenThereIsOne) {
    std::vector<int> topics;
    // The changing state disables all three buttons, so accepting finds no selection and must
    // still give kNoMode.
    CChangeModeDlg locked(InitialModeChoices(kModeStateChanging, kModeNormal, 9),
                          {43, [&](int topic) { topics.push_back(topic); }, {}});
    locked.accept();
    EXPECT_EQ(locked.ChosenMode(), kNoMode);
    QTest::keyClick(&locked, Qt::Key_F1);
    EXPECT_EQ(topics, (std::vector<int>{43}));

    // Without a help callback F1 must do nothing; the list keeps the one topic from the first
    // dialog.
    CChangeModeDlg silent(InitialModeChoices(0, kModeNormal, 9), {});
    QTest::keyClick(&silent, Qt::Key_F1);
    EXPECT_EQ(topics.size(), 1U);
}

TEST(ChangeModeDialogTest, ChooseModeGivesTheModeOfOkAndNoModeOfCancel) {
    // The runner has to exist, with its step queued, before ChooseMode is called, because that
    // call returns only after the modal dialog has ended.
    kv::ui::ScriptedModalRunner runner;
    runner.QueueResult(QDialog::Accepted, [](QDialog& shown) {
        // The cast relies on ChooseMode showing a CChangeModeDlg; no other dialog may take this
        // queued step.
        auto& dialog = static_cast<CChangeModeDlg&>(shown);
        dialog.Radio(2)->setChecked(true);
        dialog.accept();
    });
    EXPECT_EQ(ChooseMode(InitialModeChoices(0, kModeNormal, 9), {}, nullptr), kModeSetup);

    runner.QueueResult(QDialog::Rejected, [](QDialog& shown) { shown.reject(); });
    EXPECT_EQ(ChooseMode(InitialModeChoices(0, kModeNormal, 9), {}, nullptr), kNoMode);
    ASSERT_EQ(runner.Records().size(), 2U);
    EXPECT_EQ(runner.Records()[0].title, "Change Mode");
}

}  // namespace
}  // namespace kv::appkit

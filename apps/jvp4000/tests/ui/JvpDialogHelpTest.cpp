/*
 * Checks F1 in the Change Mode dialog: the program's options must come with a help handler, which
 * is then swapped for a recorder so that a key press shows which topic is asked for.
 */
#include "dialogs/JvpDialogHelp.h"

#include <gtest/gtest.h>

#include <QTest>
#include <vector>

#include "dialogs/ChangeModeModel.h"

namespace kv::jvp4000::jvp_dialog_help_test {
namespace {

TEST(JvpDialogHelpTest, F1InChangeModeOpensTheProgramsTopic) {
    kv::appkit::ChangeModeOptions options = JvpChangeModeOptions();
    EXPECT_TRUE(static_cast<bool>(options.showHelp)) << "the program's help pages open it";
    std::vector<int> topics;
    // Captures by reference, so the list has to outlive the dialog.
    options.showHelp = [&](int topic) { topics.push_back(topic); };
    kv::appkit::CChangeModeDlg dialog(kv::appkit::InitialModeChoices(0, kv::appkit::kModeNormal, 9),
                                      options);
    QTest::keyClick(&dialog, Qt::Key_F1);
    EXPECT_EQ(topics, (std::vector<int>{43}));
}

}  // namespace
}  // namespace kv::jvp4000::jvp_dialog_help_test

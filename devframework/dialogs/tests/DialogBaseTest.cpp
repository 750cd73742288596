/*
 * Checks how DialogBase deals with failing handlers, with F1 and with the object names of
 * controls, and pins at compile time which dialogs are command workers. The behaviour tests show a
 * small dialog with Open, drive it with a click or a key, and then read the outcome from the
 * dialog itself and from a ScriptedNotifier, which gathers the message boxes raised meanwhile. An
 * exception thrown by a handler has to end as the text of such a box and must not reach the test.
 */
#include "dialogs/DialogBase.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QVBoxLayout>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "DialogTestSupport.h"
#include "dialogs/CDebugDlg.h"
#include "dialogs/CDontShowAgainDlg.h"
#include "dialogs/CErrorDlg.h"
#include "dialogs/CInputTagDataDlg.h"
#include "dialogs/CInputValueDlg.h"
#include "dialogs/CPromptDlg.h"
#include "kv/platform/Notifier.h"

namespace kv::dialogs::test {
namespace {

// The dialogs that reach the device object are command workers of their own class; the
// "don't show again" note is a plain dialog.
static_assert(std::is_base_of_v<CHartCmdWorkerUi<CPromptDlg>, CPromptDlg>);
static_assert(std::is_base_of_v<CHartCmdWorkerUi<CInputValueDlg>, CInputValueDlg>);
static_assert(std::is_base_of_v<CHartCmdWorkerUi<CInputTagDataDlg>, CInputTagDataDlg>);
static_assert(std::is_base_of_v<CHartCmdWorkerUi<CErrorDlg>, CErrorDlg>);
static_assert(std::is_base_of_v<CHartCmdWorkerUi<CDebugDlg>, CDebugDlg>);
static_assert(!std::is_base_of_v<CHartCmdWorkerUi<CDontShowAgainDlg>, CDontShowAgainDlg>);

// A dialog whose handlers fail, to see the base stop the exception.
class Failing : public DialogBase {
public:
    Failing() : DialogBase(nullptr, Frame::WithSystemMenu) {
        MakeButton(IDOK, QStringLiteral("OK"), true);
    }
    int inits = 0;

protected:
    void OnInitDialog() override {
        // Counted before the throw, so a failed initialisation still shows up in the count.
        ++inits;
        throw std::runtime_error("no map");
    }
    void OnOK() override { throw std::runtime_error("no device"); }
};

TEST(DialogBaseTest, AFailingHandlerIsReportedAndTheDialogStaysOpen) {
    platform::ScriptedNotifier notifier;
    Failing dialog;
    Open(dialog);
    Click(dialog, IDOK);
    EXPECT_TRUE(dialog.isVisible());
    const auto boxes = notifier.Boxes();
    // The boxes come in the order of the failures: the first from Open, which runs OnInitDialog,
    // the second from the click, which runs OnOK.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "no map");
    EXPECT_EQ(boxes[1].text, "no device");
    // Hiding and showing again must not repeat OnInitDialog, even though its only run ended in an
    // exception.
    dialog.hide();
    Open(dialog);
    EXPECT_EQ(dialog.inits, 1) << "initialised once, not on every show";
}

// A dialog with a field that has the focus, as F1 usually arrives; the field leaves F1 to it.
class HelpDialog : public DialogBase {
public:
    HelpDialog() : DialogBase(nullptr, Frame::WithSystemMenu) {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(field = new QLineEdit);
    }
    using DialogBase::SetHelp;
    QLineEdit* field = nullptr;
};

// The fields up to showThrows set up one F1 press; shown and boxes say what must come of it.
struct HelpKeyCase {
    const char* name;
    bool helpSet;
    int topic;
    bool withShow;
    bool showThrows;
    std::vector<int> shown;
    std::size_t boxes;
};

TEST(DialogBaseTest, F1ShowsTheDialogsHelpTopicOnlyWhenItHasOne) {
    const HelpKeyCase cases[] = {
        {"topic", true, 24, true, false, {24}, 0},
        {"topic zero", true, 0, true, false, {}, 0},
        {"no show", true, 24, false, false, {}, 0},
        {"no help set", false, 24, true, false, {}, 0},
        {"failing help", true, 24, true, true, {24}, 1},
    };
    for (const HelpKeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        platform::ScriptedNotifier notifier;
        HelpDialog dialog;
        std::vector<int> shown;
        if (c.helpSet) {
            // Stays empty when withShow is false, so SetHelp gets a topic but no function that F1
            // could call.
            std::function<void(int)> show;
            if (c.withShow) {
                show = [&shown, &c](int topic) {
                    // Recorded before the throw, which is why the failing case expects both the
                    // topic 24 and one box.
                    shown.push_back(topic);
                    if (c.showThrows) {
                        throw std::runtime_error("no help file");
                    }
                };
            }
            dialog.SetHelp(c.topic, show);
        }
        Open(dialog);
        dialog.field->setFocus();
        // The key goes to the focused child, so the case also covers its way up to the dialog.
        Press(*dialog.field, Qt::Key_F1);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(notifier.Boxes().size(), c.boxes) << "a failing help is reported, not thrown";
        EXPECT_TRUE(dialog.isVisible());
    }
}

TEST(DialogBaseTest, ControlsAreNamedByTheirDialogId) {
    EXPECT_EQ(ControlName(1007), "idc1007");
    CDebugDlg dialog;
    // The dialog is not shown here, so its controls must exist after construction alone.
    for (int id : {CDebugDlg::kIdAddress, CDebugDlg::kIdName, CDebugDlg::kIdValue, 1175, 1176, 1177,
                   1178, 1179, IDOK, IDCANCEL}) {
        SCOPED_TRACE(id);
        EXPECT_NE(dialog.findChild<QWidget*>(ControlName(id)), nullptr);
    }
}

}  // namespace
}  // namespace kv::dialogs::test

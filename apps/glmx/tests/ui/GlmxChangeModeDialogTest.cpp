// Orlent GLMX's Change Mode dialog offscreen: the radios the device's mode and the access level
// enable and select (one table over levels 0, 2, 3, 4 and modes 3 to 8 and 100), the chosen mode
// after OK and Cancel, and its picture.

#include "dialogs/GlmxChangeMode.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QRadioButton>
#include <functional>
#include <vector>

#include "GlmxShots.h"
#include "dialogs/CChangeModeDlg.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::glmx::glmx_change_mode_test {
namespace {

using kv::appkit::CChangeModeDlg;
using Enabled = std::vector<bool>;

// One row of the table. Radio i stands for mode 3 + i, so Manual (4) is radio 1 and Diagnostic (7)
// is radio 4. `enabled` and `checked` describe the dialog as it opens, `result` what
// ChooseGlmxMode returns after `user` has closed it.
struct GcmCase {
    const char* name;
    int mode;
    int level;
    Enabled enabled;
    int checked;                         // radio checked at first, -1 none
    std::function<void(QDialog&)> user;  // what the user does
    int result;
};

void Ok(QDialog& dialog) {
    dialog.accept();
}

// Returns an action that selects the given radio and presses OK. The number is captured by value
// because the action runs long after this call has returned. The cast is unchecked, so the action
// may only be given a CChangeModeDlg.
std::function<void(QDialog&)> Choose(int radio) {
    return [radio](QDialog& dialog) {
        static_cast<CChangeModeDlg&>(dialog).Radio(radio)->setChecked(true);
        dialog.accept();
    };
}

const Enabled kAll{true, true, true, true, true};
const Enabled kLevel2{true, true, false, false, false};
const Enabled kLevel0{true, false, false, false, false};

// A mode is preselected only when its radio exists and is enabled: at level 2, Configuration (5)
// would be radio 2, which is disabled, so nothing is checked. Modes 8 and 100 lie outside 3 to 7
// and have no radio at all.
TEST(GlmxChangeModeTest, OffersWhatTheModeAndLevelAllow) {
    const GcmCase cases[] = {
        {"level 4 in Manual", 4, 4, kAll, 1, Ok, 4},
        {"level 4 in Configuration", 5, 4, kAll, 2, Ok, 5},
        {"level 4 with a procedure running: nothing selected, OK gives -1", 8, 4, kAll, -1, Ok, -1},
        {"level 4, transmitter lost", 100, 4, kAll, -1, Choose(0), 3},
        {"level 3 in Calibration", 6, 3, {true, true, true, true, false}, 3, Ok, 6},
        {"level 3 in Diagnostic: nothing selected",
         7,
         3,
         {true, true, true, true, false},
         -1,
         Ok,
         -1},
        {"level 2 in Manual", 4, 2, kLevel2, 1, Ok, 4},
        {"level 2 in Configuration: nothing selected", 5, 2, kLevel2, -1, Choose(1), 4},
        {"level 2 with a procedure running", 8, 2, kLevel2, -1, Ok, -1},
        {"level 0 in Manual: nothing selected", 4, 0, kLevel0, -1, Choose(0), 3},
        {"level 0 in Configuration", 5, 0, kLevel0, -1, Ok, -1},
        {"level 0 with a procedure running", 8, 0, kLevel0, -1, Ok, -1},
        {"level 0 in Operating", 3, 0, kLevel0, 0, Ok, 3},
        {"Cancel gives -1 whatever was selected", 4, 4, kAll, 1,
         [](QDialog& dialog) {
             static_cast<CChangeModeDlg&>(dialog).Radio(4)->setChecked(true);
             dialog.reject();
         },
         -1},
        {"Diagnostic chosen", 4, 4, kAll, 1, Choose(4), 7},
    };
    for (const GcmCase& c : cases) {
        SCOPED_TRACE(c.name);
        kv::ui::ScriptedModalRunner runner;
        Enabled enabled;
        int checked = -1;
        // The action must be queued before ChooseGlmxMode, which runs the dialog and returns only
        // after it has closed. It records the radios first and lets the user act last, since
        // `user` may change the selection and closes the dialog.
        runner.QueueResult(QDialog::Accepted, [&](QDialog& shown) {
            auto& dialog = static_cast<CChangeModeDlg&>(shown);
            EXPECT_EQ(dialog.windowTitle(), "Change Mode");
            for (int i = 0; i < kv::appkit::kFiveModeRadios; ++i) {
                enabled.push_back(dialog.Radio(i)->isEnabled());
                if (dialog.Radio(i)->isChecked()) {
                    checked = i;
                }
            }
            c.user(shown);
        });
        EXPECT_EQ(ChooseGlmxMode(c.mode, c.level, nullptr), c.result);
        // Both values were filled in while the dialog was up. Had it never been shown, `enabled`
        // would still be empty and this comparison would fail.
        EXPECT_EQ(enabled, c.enabled);
        EXPECT_EQ(checked, c.checked);
    }
}

TEST(GlmxChangeModeTest, TheDialogShowsTheTransmittersModes) {
    // Configuration at level 2 is the table's case without a selection; texts and object names are
    // expected in full all the same. The blank after "Operating" belongs to the text compared, and
    // the names run from radio1157 to radio1161.
    const kv::appkit::FiveModeChoice choice = InitialGlmxModeChoice(5, 2);
    CChangeModeDlg dialog(kv::appkit::FiveModeRadios(choice, GlmxModeOptions()), choice.selection,
                          {});
    const char* const texts[] = {"Operating ", "Manual", "Configuration", "Calibration",
                                 "Diagnostic"};
    for (int i = 0; i < kv::appkit::kFiveModeRadios; ++i) {
        EXPECT_EQ(dialog.Radio(i)->text(), texts[i]);
        EXPECT_EQ(dialog.Radio(i)->objectName(), QStringLiteral("radio%1").arg(1157 + i));
    }
    dialog.resize(240, 230);
    test::GlmxSaveShot(dialog, QStringLiteral("glmx-change-mode.png"));
}

}  // namespace
}  // namespace kv::glmx::glmx_change_mode_test

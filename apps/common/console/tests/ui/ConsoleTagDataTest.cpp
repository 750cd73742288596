// The console's Input Tag Data over a program's fields: the dialog opens with the fields (after
// the program's own options), OK gives back what was typed, Cancel leaves the fields alone.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <stdexcept>
#include <string>

#include "console/TableConsole.h"
#include "dialogs/CInputTagDataDlg.h"
#include "dialogs/DialogBase.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::appkit::console_tag_data_test {
namespace {

// Finds the control by the object name that ControlName makes from the id. The result is a
// reference, so a missing control cannot come back as null: the failure is recorded with its id,
// and the exception leaves the caller before it touches the control.
template <typename Control>
Control& DialogControl(QDialog& dialog, int id) {
    auto* control = dialog.findChild<Control*>(kv::dialogs::ControlName(id));
    if (control == nullptr) {
        ADD_FAILURE() << "no control " << id;
        throw std::runtime_error("missing control");
    }
    return *control;
}

// One way of closing the dialog and what the program's fields must hold afterwards. wantDate is
// day, month and years since 1900, so "15 JUN 2014" is expected as {15, 6, 114}.
struct TagDataCase {
    const char* name;
    bool ok;
    const char* date;  // typed over the shown date; null: left as shown
    std::string wantTag;
    std::string wantDescriptor;
    int wantDate[3];
};

TEST(ConsoleTagDataTest, OkTakesWhatWasTypedAndCancelLeavesTheFields) {
    const TagDataCase cases[] = {
        {"OkWithTheShownDate", true, nullptr, "LT-7", "level loop", {5, 1, 109}},
        {"OkWithAnotherDate", true, "15 JUN 2014", "LT-7", "level loop", {15, 6, 114}},
        {"Cancel", false, "15 JUN 2014", "FV-101", "feed valve", {5, 1, 109}},
    };
    for (const TagDataCase& c : cases) {
        SCOPED_TRACE(c.name);
        kv::ui::ScriptedModalRunner runner;
        QString shownTag;
        QString shownDescriptor;
        QString shownDate;
        // The script has to be queued before EditTagData, which opens the dialog and returns its
        // result. It reads the three shown texts before typing over them.
        runner.QueueResult(c.ok ? IDOK : IDCANCEL, [&](QDialog& d) {
            auto& tag = DialogControl<QLineEdit>(d, CInputTagDataDlg::kIdTag);
            auto& descriptor = DialogControl<QLineEdit>(d, CInputTagDataDlg::kIdDescriptor);
            auto& date = DialogControl<QLineEdit>(d, CInputTagDataDlg::kIdDate);
            shownTag = tag.text();
            shownDescriptor = descriptor.text();
            shownDate = date.text();
            // Typed in the Cancel case too, so a dialog that wrote back in spite of Cancel would
            // leave LT-7 where FV-101 is expected.
            tag.setText(QStringLiteral("LT-7"));
            descriptor.setText(QStringLiteral("level loop"));
            if (c.date != nullptr) {
                date.setText(QString::fromLatin1(c.date));
            }
            DialogControl<QPushButton>(d, c.ok ? IDOK : IDCANCEL).click();
        });
        std::string tag = "FV-101";
        std::string descriptor = "feed valve";
        int date[3] = {5, 1, 109};
        int prepared = 0;
        const bool taken = EditTagData(nullptr, tag, descriptor, date, [&](CInputTagDataDlg& d) {
            ++prepared;
            d.m_UseCallerDate = true;
        });
        EXPECT_EQ(runner.Unexpected(), 0);
        EXPECT_EQ(prepared, 1);
        EXPECT_EQ(shownTag, QStringLiteral("FV-101"));
        EXPECT_EQ(shownDescriptor, QStringLiteral("feed valve"));
        EXPECT_EQ(shownDate, QStringLiteral("05 JAN 2009"));
        EXPECT_EQ(taken, c.ok);
        EXPECT_EQ(tag, c.wantTag);
        EXPECT_EQ(descriptor, c.wantDescriptor);
        // Compared element by element, because EXPECT_EQ on two int arrays would compare their
        // addresses.
        EXPECT_EQ(date[0], c.wantDate[0]);
        EXPECT_EQ(date[1], c.wantDate[1]);
        EXPECT_EQ(date[2], c.wantDate[2]);
    }
}

}  // namespace
}  // namespace kv::appkit::console_tag_data_test

/*
 * Drives the value dialog in its three kinds of entry (text, integer and float) by typing into the
 * field and pressing OK or Esc. The value type, text mode and preset are set before the dialog
 * opens, and OK turns the entry back into the member of that type. An entry that fails its check
 * brings up one message box and leaves the dialog open for another try. The characters refused by
 * packed ASCII matter in text mode alone; plain text takes them and has no length limit.
 */
#include "dialogs/CInputValueDlg.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <optional>

#include "DialogTestSupport.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "tests/TestTexts.h"

namespace kv::dialogs::test {
namespace {

constexpr const char* kNumberMessage = "Please enter a number";
constexpr const char* kIntegerMessage = "Please enter an integer";

class CInputValueDlgTest : public devframework::test::WithProgramTexts {
protected:
    QLineEdit& Value(const CInputValueDlg& dialog) {
        return Control<QLineEdit>(dialog, CInputValueDlg::kIdValue);
    }
    // Looked up at run time, so the test follows the text library and not a copy of its wording.
    std::string MessageRefused() const { return std::string(rc::ProgramText("sCF3_18a")); }

    // A member of the fixture, so each test starts with no boxes recorded.
    platform::ScriptedNotifier m_notifier;
};

struct Entry {
    const char* name;
    std::int32_t type;
    bool textMode;
    const char* typed;
    std::optional<const char*> box;  // the message that keeps the dialog open, if any
    std::string wantText;            // m_Text after OK
};

TEST_F(CInputValueDlgTest, EntriesAreTakenOrRefusedWithTheDialogStayingOpen) {
    // Must outlive the table below, whose entries keep pointers into this string.
    const std::string refused = MessageRefused();
    ASSERT_FALSE(refused.empty());
    // The limit in text mode is 32 characters; the entry with 33 ends in an X, so its loss shows
    // which character was dropped.
    const std::string longest(32, 'M');
    const Entry entries[] = {
        {"text mode takes 32 characters", 0, true, "MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM", {}, longest},
        {"a 33rd character cannot be typed",
         0,
         true,
         "MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMX",
         {},
         longest},
        {"lower case passes unchanged", 0, true, "valve in bay 4", {}, "valve in bay 4"},
        {"tilde is refused", 0, true, "HELLO~", refused.c_str(), "HELLO~"},
        {"grave accent is refused", 0, true, "a`b", refused.c_str(), "a`b"},
        {"braces and bar are refused", 0, true, "{|}", refused.c_str(), "{|}"},
        {"plain text is not checked", 0, false, "a~{|}`", {}, "a~{|}`"},
        {"plain text has no length limit",
         0,
         false,
         "0123456789012345678901234567890123456789",
         {},
         "0123456789012345678901234567890123456789"},
        {"integer", CInputValueDlg::kIntegerType, false, "-17", {}, "-17"},
        {"integer of letters", CInputValueDlg::kIntegerType, false, "abc", kIntegerMessage, "abc"},
        {"float", CInputValueDlg::kFloatType, false, "3.25", {}, "3.25"},
        {"float of letters", CInputValueDlg::kFloatType, false, "abc", kNumberMessage, "abc"},
    };
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.name);
        const auto boxesBefore = m_notifier.Boxes().size();
        CInputValueDlg dialog;
        dialog.m_ValueType = e.type;
        // Set before Open, because the mode decides the length limit of the field and the check
        // made on OK.
        dialog.SetTextMode(e.textMode);
        Open(dialog);
        Type(Value(dialog), QString::fromLatin1(e.typed));
        Click(dialog, IDOK);
        // Checked for refused entries as well: OK copies the text into m_Text before it judges it.
        EXPECT_EQ(dialog.m_Text, e.wantText);
        const auto boxes = m_notifier.Boxes();
        if (e.box) {
            EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open";
            ASSERT_EQ(boxes.size(), boxesBefore + 1);
            EXPECT_EQ(boxes.back().text, *e.box);
            EXPECT_EQ(boxes.back().caption,
                      QGuiApplication::applicationDisplayName().toStdString());
            // A refused entry has not closed the dialog, so the checks for a finished one do not
            // apply.
            continue;
        }
        EXPECT_EQ(boxes.size(), boxesBefore);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), IDOK);
    }
}

TEST_F(CInputValueDlgTest, NumbersComeBackAsTheirType) {
    CInputValueDlg integer;
    integer.m_ValueType = CInputValueDlg::kIntegerType;
    // For a number type the field is filled from the number, so 42 appears and not m_Text.
    integer.m_IntValue = 42;
    Open(integer);
    EXPECT_EQ(Value(integer).text(), "42") << "the preset replaces the text";
    Type(Value(integer), "-5");
    Click(integer, IDOK);
    EXPECT_EQ(integer.m_IntValue, -5);

    CInputValueDlg number;
    number.m_ValueType = CInputValueDlg::kFloatType;
    number.m_FloatValue = 14.5F;
    // Must not appear in the field, as the float preset takes its place.
    number.m_Text = "ignored";
    number.m_Prompt = "Supply pressure";
    Open(number);
    EXPECT_EQ(Value(number).text(), "14.5");
    EXPECT_EQ(Control<QLabel>(number, CInputValueDlg::kIdPrompt).text(), "Supply pressure");
    // 160.125 and 14.5 are exact in binary, so no rounding blurs the comparison.
    Type(Value(number), "160.125");
    Click(number, IDOK);
    EXPECT_FLOAT_EQ(number.m_FloatValue, 160.125F);
}

TEST_F(CInputValueDlgTest, ALetterEntryLeavesTheNumberAsItWas) {
    CInputValueDlg dialog;
    dialog.m_ValueType = CInputValueDlg::kFloatType;
    dialog.m_FloatValue = 14.5F;
    Open(dialog);
    Type(Value(dialog), "abc");
    Click(dialog, IDOK);
    EXPECT_TRUE(dialog.isVisible());
    // A failed conversion must not store a zero or a part of the entry; the preset 14.5 stays
    // until a valid number is entered.
    EXPECT_FLOAT_EQ(dialog.m_FloatValue, 14.5F);
    Type(Value(dialog), "7.5");
    Click(dialog, IDOK);
    EXPECT_FALSE(dialog.isVisible()) << "a second, valid entry closes it";
    EXPECT_FLOAT_EQ(dialog.m_FloatValue, 7.5F);
}

TEST_F(CInputValueDlgTest, ReadOnlyFieldCannotBeEditedAndOkReturnsThePreset) {
    CInputValueDlg dialog;
    dialog.m_ValueType = CInputValueDlg::kFloatType;
    dialog.m_FloatValue = 14.5F;
    dialog.m_ReadOnly = 1;
    Open(dialog);
    QLineEdit& value = Value(dialog);
    EXPECT_TRUE(value.isReadOnly());
    // The keys go straight to the field, and the preset must stay as it is.
    QTest::keyClicks(&value, "99");
    EXPECT_EQ(value.text(), "14.5");
    Click(dialog, IDOK);
    EXPECT_EQ(dialog.result(), IDOK);
    EXPECT_FLOAT_EQ(dialog.m_FloatValue, 14.5F);
}

TEST_F(CInputValueDlgTest, OkHasTheFocusWhenTheDialogOpens) {
    CInputValueDlg dialog;
    dialog.m_Text = "ABC";
    Open(dialog);
    dialog.activateWindow();
    QApplication::processEvents();
    // Compares addresses: the focus must be on this very button, so that Enter accepts the preset
    // at once.
    EXPECT_EQ(dialog.focusWidget(), &Control<QPushButton>(dialog, IDOK));
}

TEST_F(CInputValueDlgTest, ATooLongPresetInTextModeIsRefusedNotCut) {
    // 40 characters are more than the 32 allowed. QLineEdit cuts a text that exceeds its maximum
    // length, so the dialog has to show such a preset whole and refuse it on OK; otherwise the
    // user would lose eight characters without notice.
    const std::string preset(40, 'A');
    CInputValueDlg dialog;
    dialog.m_Text = preset;
    dialog.SetTextMode(true);
    Open(dialog);
    EXPECT_EQ(Value(dialog).text().toStdString(), preset) << "shown whole";
    Click(dialog, IDOK);
    EXPECT_TRUE(dialog.isVisible());
    const auto boxes = m_notifier.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Please enter no more than 32 characters.");
    // The same dialog accepts a short entry after the refusal.
    Type(Value(dialog), "SHORT");
    Click(dialog, IDOK);
    EXPECT_EQ(dialog.result(), IDOK);
    EXPECT_EQ(dialog.m_Text, "SHORT");
}

TEST_F(CInputValueDlgTest, CancelKeepsTheFieldsAsTheCallerSetThem) {
    CInputValueDlg dialog;
    dialog.m_ValueType = CInputValueDlg::kIntegerType;
    dialog.m_IntValue = 3;
    Open(dialog);
    Type(Value(dialog), "12");
    // Esc leaves without reading the field, so the typed 12 is dropped and the caller's 3 remains.
    Press(dialog, Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), IDCANCEL);
    EXPECT_EQ(dialog.m_IntValue, 3);
}

}  // namespace
}  // namespace kv::dialogs::test

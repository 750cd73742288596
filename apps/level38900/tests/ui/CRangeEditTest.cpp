/*
 * Checks a numeric line edit that limits the whole digits, the decimals and the minus sign,
 * whether its text comes from keys, the clipboard, setText or a later change of the limits. What
 * exceeds a limit is cut, not rounded. Keys are filtered one by one against the text already
 * there, while a text set at once is filtered as a whole, so the same characters can give
 * different results.
 */
#include "controls/CRangeEdit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>

namespace kv::level38900::range_edit_test {
namespace {

// Typing, Delete and the clipboard keys reach the filter through the field.
TEST(CRangeEditTest, KeysAndTheClipboardPassTheFilter) {
    CRangeEdit edit(6, 2);
    edit.show();
    // Six whole digits are allowed, so the 7 is refused.
    QTest::keyClicks(&edit, QStringLiteral("1234567"));
    EXPECT_EQ(edit.text(), QStringLiteral("123456"));
    edit.setCursorPosition(2);
    // With the whole part full, a digit typed inside it overwrites the one to its right: 12|3456
    // becomes 129|456.
    QTest::keyClicks(&edit, QStringLiteral("9"));
    EXPECT_EQ(edit.text(), QStringLiteral("129456"));
    EXPECT_EQ(edit.cursorPosition(), 3);

    edit.SetNumericText(QStringLiteral("123456.78"));
    edit.setCursorPosition(6);
    // Without the point the digits would run on as 12345678, over the limit of six, so the
    // decimals go with it.
    QTest::keyClick(&edit, Qt::Key_Delete);
    EXPECT_EQ(edit.text(), QStringLiteral("123456"));
    EXPECT_EQ(edit.cursorPosition(), 6);

    edit.setCursorPosition(edit.text().size());
    // A minus typed at the end lands at the front and does not count as a digit.
    QTest::keyClicks(&edit, QStringLiteral("-"));
    EXPECT_EQ(edit.text(), QStringLiteral("-123456"));
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), QStringLiteral("-12345"));

    // Cut takes the selection to the clipboard; paste filters what it brings.
    edit.setSelection(1, 2);
    QTest::keyClick(&edit, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("12"));
    EXPECT_EQ(edit.text(), QStringLiteral("-345"));
    QApplication::clipboard()->setText(QStringLiteral("7a.5b1"));
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), QStringLiteral("7.51"));
    // The clear command deletes the selection.
    edit.setSelection(0, 2);
    edit.Clear();
    EXPECT_EQ(edit.text(), QStringLiteral("51"));
}

struct RangeSetCase {
    int whole;
    int decimals;
    const char* text;
    const char* want;
};

TEST(CRangeEditTest, EveryTextSetIsFiltered) {
    // A comma is dropped, but the point ends the whole part: with no decimals 1,234.5 gives 1234.
    // A negative whole count forbids the minus sign, so -5 gives 5.
    const RangeSetCase cases[] = {
        {5, 0, "1,234.5", "1234"}, {6, 2, "abc", ""},  {6, 2, "-", "-"},
        {-6, 2, "-5", "5"},        {5, 0, "12.7", "12"}, {6, 2, "3.14159", "3.14"},
    };
    for (const RangeSetCase& c : cases) {
        SCOPED_TRACE(c.text);
        CRangeEdit edit(c.whole, c.decimals);
        edit.setText(QString::fromUtf8(c.text));  // the program's own setText too
        EXPECT_EQ(edit.text(), QString::fromUtf8(c.want));
    }
}

TEST(CRangeEditTest, AChangedShapeFiltersTheTextAtOnce) {
    CRangeEdit edit(6, 2);
    edit.SetNumericText(QStringLiteral("-12345.67"));
    // 12345 keeps its first three digits; the decimals are left alone.
    edit.SetMaxDigits(3);
    EXPECT_EQ(edit.text(), QStringLiteral("-123.67"));
    edit.SetDecimals(1);
    EXPECT_EQ(edit.text(), QStringLiteral("-123.6"));
    edit.AllowNegative(false);
    EXPECT_EQ(edit.text(), QStringLiteral("123.6"));
    edit.SetMaxDigits(3);  // allows the minus sign again; nothing to filter
    EXPECT_TRUE(edit.Shape().negativeAllowed);
    CRangeIntEdit whole(5);
    whole.show();
    // Key by key only the point is refused and the 7 still fits, hence 127 where the set text 12.7
    // gives 12.
    QTest::keyClicks(&whole, QStringLiteral("12.7"));
    EXPECT_EQ(whole.text(), QStringLiteral("127"));
}

TEST(CRangeEditTest, ARefusedMinusKeyDoesNothing) {
    CRangeEdit edit(-6, 2);
    edit.show();
    QTest::keyClicks(&edit, QStringLiteral("-5-"));
    EXPECT_EQ(edit.text(), QStringLiteral("5"));
}

}  // namespace
}  // namespace kv::level38900::range_edit_test

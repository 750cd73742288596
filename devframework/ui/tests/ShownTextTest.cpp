/*
 * Checks helpers that write a text or style to a widget only when it differs from what is shown,
 * and return whether they wrote. The usual course is to set a value, show the widget until its
 * painting settles, and only then attach a paint counter. Repeating the value must return false
 * and cause no paint, while a new value must return true and cause at least one. Events are
 * processed before each count is read, because Qt defers repaints to the event loop.
 */
#include "ui/ShownText.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QWidget>

#include "ui/tests/UiTestSupport.h"

namespace kv::ui {
namespace {

TEST(ShownTextTest, AnEditKeepsItsCursorAndSelectionWhileItsTextStands) {
    QLineEdit edit;
    edit.resize(200, 24);
    edit.setReadOnly(true);
    EXPECT_TRUE(ShowEditText(edit, QStringLiteral("12.50")));
    // Starts at index 1 and takes two characters, so \"2.\" of \"12.50\" is selected. Calling
    // setText again would drop this selection.
    edit.setSelection(1, 2);
    test::ShowAndPaint(edit);
    // Attached after the first paints have settled, so the count starts with the repeated write.
    test::PaintCounter counter(edit);

    EXPECT_FALSE(ShowEditText(edit, QStringLiteral("12.50")));
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 0);
    EXPECT_EQ(edit.selectedText(), QStringLiteral("2."))
        << "a user copying the value keeps the selection across polls";

    EXPECT_TRUE(ShowEditText(edit, QStringLiteral("12.75")));
    QCoreApplication::processEvents();
    EXPECT_EQ(edit.text(), QStringLiteral("12.75"));
    EXPECT_GE(counter.paints, 1);
}

TEST(ShownTextTest, AnEditTheUserChangedIsSetEvenToItsOwnText) {
    QLineEdit edit;
    edit.setText(QStringLiteral("5"));
    // Comes after setText, which clears the flag, and puts the edit in the state typing leaves it
    // in. Equal text alone must then not be enough to skip the write.
    edit.setModified(true);
    EXPECT_TRUE(ShowEditText(edit, QStringLiteral("5")));
    EXPECT_FALSE(edit.isModified()) << "as setText leaves it";
}

TEST(ShownTextTest, AStatusBoxKeepsItsScrollWhileItsTextStands) {
    // The box's document reads every line end back as "\n": a text with other line ends (the
    // status texts end theirs with "\r\n") stands as well.
    const struct {
        const char* name;
        QString lineEnd;
    } kLineEnds[] = {{"newline", QStringLiteral("\n")},
                     {"carriage return and newline", QStringLiteral("\r\n")},
                     {"carriage return", QStringLiteral("\r")},
                     {"paragraph separator", QString(QChar::ParagraphSeparator)}};
    for (const auto& lineEnd : kLineEnds) {
        SCOPED_TRACE(lineEnd.name);
        QPlainTextEdit box;
        box.resize(200, 60);
        QString lines;
        // Forty lines in a box 60 pixels high leave enough to scroll that position 10 can be
        // reached.
        for (int i = 0; i < 40; ++i) {
            lines += QStringLiteral("Status line %1").arg(i) + lineEnd.lineEnd;
        }
        EXPECT_TRUE(ShowPlainText(box, lines));
        test::ShowAndPaint(box);
        box.verticalScrollBar()->setValue(10);
        // Scrolling causes a repaint of its own, which has to be drained before counting starts.
        test::ShowAndPaint(box);
        // A QPlainTextEdit draws its text on the viewport, so paints are counted there and not on
        // the box.
        test::PaintCounter counter(*box.viewport());

        EXPECT_FALSE(ShowPlainText(box, lines));
        QCoreApplication::processEvents();
        EXPECT_EQ(counter.paints, 0);
        // Setting the whole text anew would send the view back to the top.
        EXPECT_EQ(box.verticalScrollBar()->value(), 10);

        EXPECT_TRUE(ShowPlainText(box, QStringLiteral("Loop Fixed Current")));
        QCoreApplication::processEvents();
        EXPECT_EQ(box.toPlainText(), QStringLiteral("Loop Fixed Current"));
        EXPECT_GE(counter.paints, 1);
    }
}

TEST(ShownTextTest, AStatusBoxTakesEveryChangeOfItsLines) {
    QPlainTextEdit box;
    EXPECT_TRUE(ShowPlainText(box, QStringLiteral("Device Malfunction\r\n")));
    // Only a trailing space differs here, and only an extra empty line in the next write. Both
    // must count as changes, so the comparison may ignore the kind of line end but not trimmed
    // space or the number of lines.
    EXPECT_TRUE(ShowPlainText(box, QStringLiteral("Device Malfunction \r\n")));
    EXPECT_EQ(box.toPlainText(), QStringLiteral("Device Malfunction \n"));
    EXPECT_TRUE(ShowPlainText(box, QStringLiteral("Device Malfunction\r\n\r\n")));
    EXPECT_EQ(box.toPlainText(), QStringLiteral("Device Malfunction\n\n"));
}

TEST(ShownTextTest, LabelsAndStylesAreSetOnlyWhenTheyChange) {
    QWidget window;
    window.resize(220, 40);
    auto& label = *new QLabel(&window);
    // The label ends at x = 100 and the button starts at 110, so a repaint of one does not cover
    // the other and the two counters stay independent.
    label.setGeometry(0, 0, 100, 20);
    auto& button = *new QPushButton(&window);
    button.setGeometry(110, 0, 100, 30);
    EXPECT_TRUE(ShowLabelText(label, QStringLiteral("(inch)")));
    EXPECT_TRUE(ShowStyleSheet(button, QStringLiteral("background-color: #00ff00;")));
    test::ShowAndPaint(window);
    test::PaintCounter labelPaints(label);
    test::PaintCounter buttonPaints(button);

    EXPECT_FALSE(ShowLabelText(label, QStringLiteral("(inch)")));
    EXPECT_FALSE(ShowStyleSheet(button, QStringLiteral("background-color: #00ff00;")));
    QCoreApplication::processEvents();
    EXPECT_EQ(labelPaints.paints, 0);
    EXPECT_EQ(buttonPaints.paints, 0);

    EXPECT_TRUE(ShowLabelText(label, QStringLiteral("(mm)")));
    // An empty sheet is a change too: it must remove the colour set earlier.
    EXPECT_TRUE(ShowStyleSheet(button, QString()));
    QCoreApplication::processEvents();
    EXPECT_EQ(label.text(), QStringLiteral("(mm)"));
    EXPECT_TRUE(button.styleSheet().isEmpty());
    EXPECT_GE(labelPaints.paints, 1);
    EXPECT_GE(buttonPaints.paints, 1);
}

}  // namespace
}  // namespace kv::ui

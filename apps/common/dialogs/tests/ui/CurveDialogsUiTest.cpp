// The lever calculator and the Custom Characterization dialog offscreen: the calculator's
// buttons with the library's sLin texts, the curve written only by a calculation that succeeds,
// Enter ending nothing; the characterization table and graph editing (typed values clamped and
// kept below the end mark, the focus back on the first cell after each change, drag and delete
// distances), OK with the segment questions, Cancel, read-only and Capture to Clipboard. The
// pictures are kept for people to look at.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <cmath>
#include <string>
#include <vector>

#include "Screenshots.h"
#include "dialogs/CCustomCharDlg.h"
#include "dialogs/CLeverCalcDlg.h"
#include "kv/platform/Notifier.h"

namespace kv::appkit {
namespace curve_dialogs_ui_test {

using curveforge::CurveColumns;

// Looks a control up by the object name made from its id. The result is null when no child has
// that name and type, and the tests use it unchecked, so T must match the real widget class.
template <class T>
T* CurveControl(QWidget& dialog, int id) {
    return dialog.findChild<T*>(kv::dialogs::ControlName(id));
}

// The save result is not asserted: the pictures decide nothing about pass or fail.
void SaveCurveShot(QDialog& dialog, const char* name) {
    const QString dir = kv::ui::test::ShotsDir();
    QDir().mkpath(dir);
    kv::ui::test::Render(dialog, 1.0).save(dir + "/" + name);
}

// The window must be active as well as shown, since Qt reports hasFocus only for a widget in the
// active window; the focus checks below depend on it.
void ShowActive(QDialog& dialog) {
    dialog.show();
    QApplication::setActiveWindow(&dialog);
}

// Keeps the order in which the boxes came up, so comparing the list checks their number and
// sequence too.
std::vector<std::string> BoxTexts(const kv::platform::ScriptedNotifier& notifier) {
    std::vector<std::string> texts;
    for (const auto& box : notifier.Boxes()) {
        texts.push_back(box.text);
    }
    return texts;
}

// Lays the head bytes over a filled curve. The default fill 0x5A differs from the end mark 255, so
// bytes that a dialog did not write can be recognised. The head must not be longer than the curve,
// as the copy has no bound of its own.
CustomCurve CurveOf(std::initializer_list<std::uint8_t> head, std::uint8_t fill = 0x5A) {
    CustomCurve curve;
    curve.fill(fill);
    std::copy(head.begin(), head.end(), curve.begin());
    return curve;
}

// --- Lever calculator ------------------------------------------------------------------------

void TypeLever(CLeverCalcDlg& dialog, const std::array<const char*, 5>& texts) {
    // The ids follow the order of the texts: S, L1, T, L2, L3. A change of order here would
    // silently put the numbers of each test into other fields.
    const std::array<int, 5> ids{CLeverCalcDlg::kIdStroke, CLeverCalcDlg::kIdLever1,
                                 CLeverCalcDlg::kIdHorizontal, CLeverCalcDlg::kIdLever2,
                                 CLeverCalcDlg::kIdOffset};
    for (std::size_t n = 0; n < ids.size(); ++n) {
        CurveControl<QLineEdit>(dialog, ids[n])->setText(QString::fromLatin1(texts[n]));
    }
}

// Each row fills the five fields, picks above or below and presses one of the two calculation
// buttons. A success shows the rotation, closes the dialog and writes the curve; a refusal shows
// its message and leaves dialog, entries and curve alone.
TEST(CurveDialogsUiTest, LeverButtonsShowTheLibraryTextsAndWriteOnlyOnSuccess) {
    struct LeverUiCase {
        const char* name;
        std::array<const char*, 5> fields;  // S, L1, T, L2, L3
        int button;
        bool below;
        std::vector<std::string> boxes;
        bool done;
    };
    const LeverUiCase cases[] = {
        {"simple",
         {"4", "2", "50", "0", "0"},
         CLeverCalcDlg::kIdSimple,
         false,
         {"test: rotation 90.017 degrees"},
         true},
        {"horizontalHalf",
         {"4", "2", "0.5", "0", "0"},
         CLeverCalcDlg::kIdSimple,
         false,
         {"test: horizontal"},
         false},
        {"strokeLong",
         {"20.5", "2", "50", "0", "0"},
         CLeverCalcDlg::kIdCompound,
         false,
         {"test: stroke"},
         false},
        {"offsetTooLong",
         {"2", "4", "50", "6", "8.01"},
         CLeverCalcDlg::kIdCompound,
         false,
         {"test: offset"},
         false},
        {"linkTooShort",
         {"2", "4", "50", "3", "8"},
         CLeverCalcDlg::kIdCompound,
         true,
         {"test: linkage", "test: linkage"},
         false},
        {"notANumber",
         {"4", "two", "50", "0", "0"},
         CLeverCalcDlg::kIdSimple,
         false,
         {"Please enter a number"},
         false},
        {"compoundBelow", {"2", "4", "50", "6", "3"}, CLeverCalcDlg::kIdCompound, true, {}, true},
    };
    for (const LeverUiCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new notifier, curve and dialog for each row, so boxes and written bytes cannot carry
        // over from the row before.
        kv::platform::ScriptedNotifier notifier;
        CustomCurve curve = CurveOf({});
        CLeverCalcDlg dialog(curve);
        ShowActive(dialog);
        EXPECT_TRUE(CurveControl<QRadioButton>(dialog, CLeverCalcDlg::kIdAbove)->isChecked());
        TypeLever(dialog, c.fields);
        CurveControl<QRadioButton>(dialog,
                                   c.below ? CLeverCalcDlg::kIdBelow : CLeverCalcDlg::kIdAbove)
            ->setChecked(true);
        CurveControl<QPushButton>(dialog, c.button)->click();
        const std::vector<std::string> texts = BoxTexts(notifier);
        // An empty list in the table stands for one rotation box whose angle is not pinned; only
        // the start of its text is checked.
        if (c.boxes.empty()) {
            ASSERT_EQ(texts.size(), 1u);
            EXPECT_EQ(texts[0].rfind("test: rotation ", 0), 0u);
        } else {
            // The number of boxes counts as well: linkTooShort passes only when the linkage
            // message comes twice.
            EXPECT_EQ(texts, c.boxes);
        }
        // A finished calculation hides the dialog with IDOK; after a refusal it stays open and its
        // result is still 0.
        EXPECT_EQ(dialog.isVisible(), !c.done);
        EXPECT_EQ(dialog.result(), c.done ? IDOK : 0);
        // The end pair 255, 255 at bytes 14 and 15 shows that the curve was written, since both
        // bytes start as 0x5A.
        EXPECT_EQ(curve[14] == 255 && curve[15] == 255, c.done);
        EXPECT_EQ(curve[16], 0x5A) << "bytes 16..19 stay the caller's";
        if (!c.done) {
            EXPECT_EQ(curve, CurveOf({}));
            EXPECT_EQ(CurveControl<QLineEdit>(dialog, CLeverCalcDlg::kIdStroke)->text(),
                      QString::fromLatin1(c.fields[0]))
                << "the values stay as typed";
        }
        // Samples the first pair, 32 and 23, and byte 13, the last one before the end pair.
        if (std::string(c.name) == "simple") {
            EXPECT_EQ(curve[0], 32);
            EXPECT_EQ(curve[1], 23);
            EXPECT_EQ(curve[13], 232);
        }
    }
}

// Numbers set on the dialog's members before it is shown appear in its edits. Neither Return in a
// field nor Cancel may calculate, so there is no box and the curve keeps its bytes.
TEST(CurveDialogsUiTest, LeverEnterAndCancelLeaveTheCurveAlone) {
    kv::platform::ScriptedNotifier notifier;
    CustomCurve curve = CurveOf({10, 20, 255, 255});
    CLeverCalcDlg dialog(curve, nullptr, LeverCalcOptions{500.0f});
    dialog.stroke = 100;
    dialog.lever1 = 200;
    dialog.horizontal = 50;
    dialog.lever2 = 300;
    dialog.offset = 150;
    ShowActive(dialog);
    EXPECT_EQ(CurveControl<QLineEdit>(dialog, CLeverCalcDlg::kIdLever2)->text(), "300");
    SaveCurveShot(dialog, "appkit-lever-calculator.png");
    // Return in an edit would normally press a dialog's default button, so this shows that no
    // calculation button reacts to it.
    QTest::keyClick(CurveControl<QLineEdit>(dialog, CLeverCalcDlg::kIdStroke), Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible()) << "Enter is no calculation";
    EXPECT_TRUE(notifier.Boxes().empty());
    CurveControl<QPushButton>(dialog, IDCANCEL)->click();
    EXPECT_EQ(dialog.result(), IDCANCEL);
    EXPECT_EQ(curve, CurveOf({10, 20, 255, 255}));
}

// The same five numbers run under two limits. The stroke of 100 is over 20, so the first run is
// refused; the largest entry, 300, is under 500, so the second succeeds.
TEST(CurveDialogsUiTest, LeverCompoundTakesTheCallersLimit) {
    for (const float limit : {20.0f, 500.0f}) {
        SCOPED_TRACE(limit);
        kv::platform::ScriptedNotifier notifier;
        CustomCurve curve = CurveOf({});
        CLeverCalcDlg dialog(curve, nullptr, LeverCalcOptions{limit});
        ShowActive(dialog);
        TypeLever(dialog, {"100", "200", "50", "300", "150"});
        dialog.OnCompound();
        const std::vector<std::string> texts = BoxTexts(notifier);
        ASSERT_EQ(texts.size(), 1u);
        // Both runs show exactly one box, so only its text tells success from refusal.
        EXPECT_EQ(texts[0].rfind("test: rotation ", 0) == 0, limit == 500.0f) << texts[0];
        EXPECT_EQ(dialog.result(), limit == 500.0f ? IDOK : 0);
    }
}

// --- Custom Characterization -----------------------------------------------------------------

struct OpenCustomChar {
    explicit OpenCustomChar(CustomCurve initial, bool readOnly = false)
        : curve(initial), dialog(curve) {
        // Set before the dialog is shown, so that it opens in the wanted mode.
        dialog.readOnly = readOnly;
        dialog.resize(640, 480);
        ShowActive(dialog);
    }
    QLineEdit* Input(int column) {
        // Columns run from 0 to 10: 0 and 10 are the fixed ends, 1 to 9 the points that can be
        // edited.
        return CurveControl<QLineEdit>(dialog, CCustomCharDlg::kIdInput[column]);
    }
    QLineEdit* Position(int column) {
        return CurveControl<QLineEdit>(dialog, CCustomCharDlg::kIdPosition[column]);
    }
    QWidget* Graph() { return dialog.findChild<QWidget*>(QStringLiteral("curveGraph")); }
    const curveforge::CurveColumn& Column(int i) { return dialog.Model().Columns()[i]; }
    // The pixel of a curve point in the graph widget.
    QPoint PixelOf(float x, float y) {
        // Takes curve units, where 256 is 100 %, and asks the model for its current rectangle at
        // each call.
        const curveforge::GraphRect& r = dialog.Model().Rect();
        return {r.PixelX(x), r.PixelY(y)};
    }
    // The pixel right of `from` whose distance in curve units lies in [low, high).
    int PixelAtDistance(int fromPx, float x, float low, float high) {
        const curveforge::GraphRect& r = dialog.Model().Rect();
        // Walks right one pixel at a time and stops before the graph's right edge. With x = 64,
        // low = 3 and high = 4 it returns the first pixel whose curve value is at least 67 and
        // below 68.
        for (int px = fromPx; px < r.right; ++px) {
            const float d = std::fabs(r.CurveX(px) - x);
            if (d >= low && d < high) {
                return px;
            }
        }
        // A failure is recorded but the test goes on, with the start pixel as a valid position to
        // click.
        ADD_FAILURE() << "no pixel at " << low << ".." << high << " units";
        return fromPx;
    }
    bool FirstCellFocused() {
        return Input(1)->hasFocus() && Input(1)->selectedText() == Input(1)->text();
    }

    // The order of these two members matters: the constructor hands curve to the dialog, so curve
    // has to be initialised first, and it must outlive the dialog that writes into it.
    CustomCurve curve;
    CCustomCharDlg dialog;
};

// A byte is shown as its share of 256: 64 gives 25.0, 32 gives 12.5 and 128 gives 50.0. The two
// points land in columns 8 and 9, next to the end column, and the free columns before them read
// 0.0.
TEST(CurveDialogsUiTest, CustomCharShowsTheCurveInPercentWithTheFirstCellFocused) {
    kv::platform::ScriptedNotifier notifier;
    OpenCustomChar open(CurveOf({64, 32, 128, 128, 255, 255}));
    EXPECT_EQ(open.Input(0)->text(), "0");
    EXPECT_EQ(open.Position(10)->text(), "100");
    EXPECT_TRUE(open.Input(0)->isReadOnly());
    EXPECT_EQ(open.Input(1)->text(), " 0.0") << "free slots gather first";
    EXPECT_EQ(open.Input(8)->text(), "25.0");
    EXPECT_EQ(open.Position(8)->text(), "12.5");
    EXPECT_EQ(open.Position(9)->text(), "50.0");
    EXPECT_TRUE(open.FirstCellFocused());
    SaveCurveShot(open.dialog, "appkit-custom-characterization.png");
}

// Typed percentages are scaled by 2.56, so 50 becomes 128. A typed 120 would be 307.2 and is held
// at 254, shown as 99.2. A typed 0 becomes 0.256, which is 0.1 %, and so stays apart from the x of
// 0 that marks a free column.
TEST(CurveDialogsUiTest, CustomCharTypedColumnIsClampedAndKeptBelowTheEndMark) {
    struct TypedCase {
        const char* name;
        const char* input;
        const char* position;
        float wantX;
        float wantY;
        const char* wantPositionText;
    };
    const TypedCase cases[] = {
        {"positionAboveRange", "50", "120", 128.0f, 254.0f, "99.2"},
        {"bothAboveRange", "120", "120", 254.0f, 254.0f, "99.2"},
        {"emptyRowPlaced", "0", "0", 0.256f, 0.256f, " 0.1"},
        {"quarter", "25", "25", 64.0f, 64.0f, "25.0"},
    };
    for (const TypedCase& c : cases) {
        SCOPED_TRACE(c.name);
        kv::platform::ScriptedNotifier notifier;
        // A curve that starts with its end pair has no points, so row 1 is free to type into.
        OpenCustomChar open(CurveOf({255, 255}));
        open.Input(1)->setText(QString::fromLatin1(c.input));
        open.Position(1)->setFocus();
        open.Position(1)->setText(QString::fromLatin1(c.position));
        open.Input(2)->setFocus();  // the position cell loses the focus
        EXPECT_TRUE(notifier.Boxes().empty());
        // Typed in row 1 but read from column 9: free columns gather first, so the only point
        // moves up next to the end column.
        EXPECT_NEAR(open.Column(9).x, c.wantX, 1e-3);
        EXPECT_NEAR(open.Column(9).y, c.wantY, 1e-3);
        EXPECT_EQ(open.Position(9)->text(), c.wantPositionText);
        EXPECT_TRUE(open.FirstCellFocused());
    }
}

// The refused text brings one box and the stored 128 stays. The focus returns to the cell at
// fault, not to the first cell as after an accepted change.
TEST(CurveDialogsUiTest, CustomCharRefusesANonNumberAndKeepsThePoints) {
    kv::platform::ScriptedNotifier notifier;
    OpenCustomChar open(CurveOf({128, 128, 255, 255}));
    open.Position(9)->setFocus();
    open.Position(9)->setText(QStringLiteral("half"));
    open.Input(2)->setFocus();
    EXPECT_EQ(BoxTexts(notifier), std::vector<std::string>{"Please enter a number"});
    EXPECT_EQ(open.Column(9).y, 128.0f);
    EXPECT_TRUE(open.Position(9)->hasFocus());
}

// Passing through an end cell without typing must not store anything. The end column holds 256,
// which is 100 %, although the curve's end bytes are 255.
TEST(CurveDialogsUiTest, CustomCharEndCellsChangeNothing) {
    kv::platform::ScriptedNotifier notifier;
    OpenCustomChar open(CurveOf({128, 128, 255, 255}));
    open.Position(10)->setFocus();
    open.Input(3)->setFocus();
    EXPECT_EQ(open.Column(10).x, 256.0f);
    EXPECT_EQ(open.Column(10).y, 256.0f);
}

// The two points sit in columns 8 and 9. The first is picked up slightly off its centre, dragged,
// missed by one right click and deleted by the next.
TEST(CurveDialogsUiTest, CustomCharMouseDragsWithinFourUnitsAndDeletesBelowFour) {
    kv::platform::ScriptedNotifier notifier;
    OpenCustomChar open(CurveOf({64, 64, 192, 192, 255, 255}));
    QWidget* graph = open.Graph();
    ASSERT_NE(graph, nullptr);
    const QPoint at = open.PixelOf(64, 64);
    // Left: 4 units or less picks the point up; the drag moves it, the release normalises.
    const int near = open.PixelAtDistance(at.x(), 64, 3.0f, 4.0f);
    QTest::mousePress(graph, Qt::LeftButton, {}, QPoint(near, at.y()));
    EXPECT_TRUE(open.dialog.Model().Dragging());
    QTest::mouseMove(graph, open.PixelOf(100, 90));
    // One unit of tolerance, because a position passed through whole pixels does not come back
    // exactly.
    EXPECT_NEAR(open.Column(8).x, 100.0f, 1.0f);
    QTest::mouseRelease(graph, Qt::LeftButton, {}, open.PixelOf(100, 90));
    EXPECT_FALSE(open.dialog.Model().Dragging());
    EXPECT_TRUE(open.FirstCellFocused());
    // Right: 4 units or more away deletes nothing, less than 4 deletes the point.
    const QPoint moved = open.PixelOf(open.Column(8).x, open.Column(8).y);
    const int far = open.PixelAtDistance(moved.x(), open.Column(8).x, 4.0f, 5.0f);
    QTest::mouseClick(graph, Qt::RightButton, {}, QPoint(far, moved.y()));
    EXPECT_NE(open.Column(8).x, 0.0f);
    const int close = open.PixelAtDistance(moved.x(), open.Column(8).x, 2.5f, 4.0f);
    QTest::mouseClick(graph, Qt::RightButton, {}, QPoint(close, moved.y()));
    // A deleted point leaves x = 0, a free column, while the other point keeps column 9.
    EXPECT_EQ(open.Column(8).x, 0.0f);
    EXPECT_EQ(open.Column(9).x, 192.0f);
}

// Eight points fill columns 2 to 9 and leave column 1 free. The click at 220 has the largest x, so
// it becomes column 9 and the others move down one, which puts 20 in column 1. With no free column
// left, the click at 240 changes nothing.
TEST(CurveDialogsUiTest, CustomCharClickAddsAPointUntilNineAreUsed) {
    kv::platform::ScriptedNotifier notifier;
    OpenCustomChar open(CurveOf(
        {20, 20, 40, 40, 60, 60, 80, 80, 100, 100, 120, 120, 140, 140, 160, 160, 255, 255}));
    QWidget* graph = open.Graph();
    QTest::mouseClick(graph, Qt::LeftButton, {}, open.PixelOf(220, 200));
    EXPECT_NEAR(open.Column(9).x, 220.0f, 1.0f) << "the ninth point was added";
    SaveCurveShot(open.dialog, "appkit-custom-characterization-nine-points.png");
    QTest::mouseClick(graph, Qt::LeftButton, {}, open.PixelOf(240, 230));
    EXPECT_NEAR(open.Column(9).x, 220.0f, 1.0f) << "a tenth point is refused";
    EXPECT_EQ(open.Column(1).x, 20.0f);
}

// OK asks about two segments and then about saving. A cancel at a segment question returns to the
// open dialog; a cancel at the save question closes it with IDCANCEL. Only three accepted
// questions write the curve.
TEST(CurveDialogsUiTest, CustomCharOkAsksTheSegmentsAndSavesIntoTheCallersCurve) {
    struct OkUiCase {
        const char* name;
        std::vector<int> answers;
        bool visible;
        int result;
        bool written;
    };
    const OkUiCase cases[] = {
        {"allAccepted", {IDOK, IDOK, IDOK}, false, IDOK, true},
        {"cancelAtFirstSegment", {IDCANCEL}, true, 0, false},
        {"cancelAtSave", {IDOK, IDOK, IDCANCEL}, false, IDCANCEL, false},
    };
    for (const OkUiCase& c : cases) {
        SCOPED_TRACE(c.name);
        kv::platform::ScriptedNotifier notifier;
        // Answers are queued before the click, because the questions come up while the click is
        // still being handled.
        for (int answer : c.answers) {
            notifier.QueueAnswer(answer);
        }
        const CustomCurve before = CurveOf({26, 1, 255, 255});
        OpenCustomChar open(before);
        CurveControl<QPushButton>(open.dialog, IDOK)->click();
        std::vector<std::string> want{"test: too flat 10.2", "test: slope change 100.0",
                                      "Save the custom characterization data?"};
        // One answer belongs to one question, so the list is cut to the questions reached: a
        // cancel at the first segment leaves just the first text.
        want.resize(c.answers.size());
        EXPECT_EQ(BoxTexts(notifier), want);
        EXPECT_EQ(open.dialog.isVisible(), c.visible);
        EXPECT_EQ(open.dialog.result(), c.result);
        if (c.written) {
            EXPECT_EQ(open.curve[0], 26);
            EXPECT_EQ(open.curve[1], 1);
            // The result covers nine pairs, bytes 0 to 17: the one point and then 255 in the eight
            // pairs left.
            for (int i = 2; i < 18; ++i) {
                EXPECT_EQ(open.curve[i], 255) << "byte " << i;
            }
            EXPECT_EQ(open.curve[18], 0x5A) << "the tenth pair is not reached";
        } else {
            EXPECT_EQ(open.curve, before);
        }
    }
}

// The options a program gives: the rest after the end pair filled, its save run once with the
// new curve before the dialog closes, and F1 with its help context.
TEST(CurveDialogsUiTest, CustomCharOptionsFillSaveAndHelp) {
    kv::platform::ScriptedNotifier notifier;
    // Two segment questions and the save question, each answered with OK.
    for (int i = 0; i < 3; ++i) {
        notifier.QueueAnswer(IDOK);
    }
    CustomCurve curve = CurveOf({26, 1, 255, 255});
    // The callbacks below hold references to both lists, so the lists are declared before the
    // dialog and outlive it.
    std::vector<CustomCurve> saved;
    std::vector<int> help;
    CustomCharOptions options;
    options.fillAfterEndPair = true;
    options.afterSave = [&](const CustomCurve& c) { saved.push_back(c); };
    options.helpContext = 41;
    options.showHelp = [&](int context) { help.push_back(context); };
    CCustomCharDlg dialog(curve, nullptr, std::move(options));
    dialog.readOnly = false;
    ShowActive(dialog);
    QTest::keyClick(&dialog, Qt::Key_F1);
    EXPECT_EQ(help, (std::vector<int>{41}));
    CurveControl<QPushButton>(dialog, IDOK)->click();
    EXPECT_EQ(dialog.result(), IDOK);
    // Here the fill reaches the curve's last byte, whereas without the option byte 18 keeps the
    // caller's 0x5A.
    EXPECT_EQ(curve, CurveOf({26, 1}, 255)) << "every byte after the end pair is 255";
    ASSERT_EQ(saved.size(), 1U);
    EXPECT_EQ(saved[0], curve);
}

// With LowBits an input of 100 % is 256, or 0x100, and its low eight bits are 0. The horizontal
// value 100 brings the calculation to that case, and byte 6 shows the wrapped input.
TEST(CurveDialogsUiTest, LeverHelpAndTheLowByteRule) {
    kv::platform::ScriptedNotifier notifier;
    CustomCurve curve = CurveOf({});
    std::vector<int> help;
    LeverCalcOptions options;
    options.bytes = curveforge::PointBytes::LowBits;
    options.helpContext = 42;
    options.showHelp = [&](int context) { help.push_back(context); };
    CLeverCalcDlg dialog(curve, nullptr, std::move(options));
    ShowActive(dialog);
    QTest::keyClick(&dialog, Qt::Key_F1);
    EXPECT_EQ(help, (std::vector<int>{42}));
    TypeLever(dialog, {"4", "2", "100", "0", "0"});
    dialog.OnSimple();
    EXPECT_EQ(dialog.result(), IDOK);
    EXPECT_EQ(curve[6], 0) << "an input of 100 % wraps to a free slot";
    EXPECT_EQ(curve[14], 255);
    EXPECT_EQ(curve[16], 0x5A) << "bytes 16..19 kept";
}

// Three things must hold in read-only mode: cells refuse typing, a click adds no point, and OK
// closes at once without questions or writing.
TEST(CurveDialogsUiTest, CustomCharReadOnlyShowsAndWritesNothing) {
    kv::platform::ScriptedNotifier notifier;
    const CustomCurve before = CurveOf({26, 1, 255, 255});
    OpenCustomChar open(before, true);
    EXPECT_TRUE(open.Position(1)->isReadOnly());
    QTest::mouseClick(open.Graph(), Qt::LeftButton, {}, open.PixelOf(128, 128));
    // The one point, 26, sits in column 9. A new point at 128 would take that column and push 26
    // down to column 8, so an x of 0 there shows that nothing was added.
    EXPECT_EQ(open.Column(8).x, 0.0f);
    CurveControl<QPushButton>(open.dialog, IDOK)->click();
    EXPECT_EQ(open.dialog.result(), IDOK);
    EXPECT_TRUE(notifier.Boxes().empty());
    EXPECT_EQ(open.curve, before);
}

TEST(CurveDialogsUiTest, CustomCharCapturesItsPictureToTheClipboard) {
    kv::platform::ScriptedNotifier notifier;
    OpenCustomChar open(CurveOf({64, 32, 255, 255}));
    // Emptied first, so that a picture left by something else cannot satisfy the size check.
    QGuiApplication::clipboard()->clear();
    CurveControl<QPushButton>(open.dialog, CCustomCharDlg::kIdCapture)->click();
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), open.dialog.size());
    EXPECT_TRUE(open.dialog.isVisible());
}

}  // namespace curve_dialogs_ui_test
}  // namespace kv::appkit

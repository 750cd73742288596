// The editor's dialogs driven as a user would, through the loaded plug-in: typed rows, mouse
// editing, read-only mode, the lever dialog and the pictures of both dialogs.
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QImage>
#include <QRadioButton>
#include <QTest>

#include "CurveForgeHost.h"
#include "ui/tests/Screenshots.h"

namespace kv::curveforge::test {
namespace {

// Compared word for word with the text the lever dialog puts in its message box.
constexpr const char* kLinkage = "data error-exceeds constraints of linkage.";

// Gives each test a fresh editor made through the loaded library. A test first queues its answers
// and dialog scripts and then calls EditCurve, because the scripts run inside that call.
class CurveForgeDialog : public CurveForgeHost {
protected:
    void SetUp() override {
        CurveForgeHost::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so execution still
        // arrives here. Without the check a null factory would be called.
        if (m_create != nullptr) {
            m_editor = Create(1);
        }
    }
    void TearDown() override {
        // TearDown also runs after a failed SetUp, when there is no editor to close.
        if (m_editor) {
            m_editor->CloseEditor();
        }
    }

    // Sets the text without moving the focus, so a test must still call Leave to have the row
    // evaluated. A missing cell is reported by Child and then skipped.
    static void Type(QDialog& dialog, const char* cell, const char* text) {
        if (auto* edit = Child<QLineEdit>(dialog, cell)) {
            edit->setText(QString::fromLatin1(text));
        }
    }
    // The cell losing the focus, as when the user tabs away from it.
    static void Leave(QDialog& dialog, const char* cell) {
        if (auto* edit = Child<QLineEdit>(dialog, cell)) {
            // The event is sent straight to the cell, so no window has to be active. sendEvent
            // returns after delivery, which is why the event can live on the stack.
            QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(edit, &out);
        }
    }
    static QString Text(QDialog& dialog, const char* cell) {
        auto* edit = Child<QLineEdit>(dialog, cell);
        // Trimming keeps the comparisons independent of any padding in the cell.
        return edit != nullptr ? edit->text().trimmed() : QString();
    }
    static void Shot(QDialog& dialog, const char* name) {
        const QString dir = ui::test::ArtifactsDir(QStringLiteral("curveforge"));
        // A failure here leaves Shot alone; the calling script carries on.
        ASSERT_TRUE(QDir().mkpath(dir));
        const QString file = QStringLiteral("%1/%2.png").arg(dir, QString::fromLatin1(name));
        EXPECT_TRUE(ui::test::Render(dialog, 1.0).save(file)) << file.toStdString();
    }
    // Fills the lever dialog and presses its OK.
    static void Lever(QDialog& lever, const char* stroke, const char* l1, const char* t,
                      const char* l2 = "0", const char* l3 = "0") {
        Type(lever, "strokeEdit", stroke);
        Type(lever, "lever1Edit", l1);
        Type(lever, "horizontalEdit", t);
        Type(lever, "lever2Edit", l2);
        Type(lever, "offsetEdit", l3);
        Click(lever, "okButton");
    }

    // Being a member of the derived class, it is destroyed before the base's m_library. The object
    // must go while the library that created it is still loaded.
    Editor m_editor;
};

TEST_F(CurveForgeDialog, EndMarkFirstOpensEmptyAndSavesTheMidpoint) {
    Bytes list{};
    list.fill(7);
    // 255 as the first x byte is the end mark, so the 7s behind it must not show up as points.
    list[0] = 255;
    m_editor->SetPoints(list.data());
    m_notifier.QueueAnswer(IDOK);
    m_runner.QueueResult(QDialog::Accepted, [](QDialog& dialog) {
        for (int i = 1; i <= 9; ++i) {
            EXPECT_EQ(Text(dialog, QStringLiteral("inputCell%1").arg(i).toLatin1()), "0.0");
        }
        EXPECT_EQ(Text(dialog, "inputCell10"), "100");
        Click(dialog, "okButton");
    });
    ICurvePoints* points = m_editor->EditCurve(nullptr, nullptr, 0);
    ASSERT_NE(points, nullptr);
    std::vector<unsigned char> want(20, 255);
    // The one point saved is the middle, 128 of 256 on both axes. The last pair keeps the 7s that
    // were handed in, and everything between is 255.
    want[0] = want[1] = 128;
    want[18] = want[19] = 7;
    EXPECT_EQ(Read(points), want);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Save the custom characterization data?"});
}

TEST_F(CurveForgeDialog, TypedRowsAreNormalisedAndBadNumbersReported) {
    m_editor->SetPoints(kCurve.data());
    m_notifier.QueueAnswer(IDOK);  // "Please enter a number"
    m_runner.QueueResult(QDialog::Rejected, [](QDialog& dialog) {
        // Columns 1..6 are free, 7..9 hold the three points.
        Type(dialog, "inputCell1", "abc");
        // Leaving the cell is what triggers the number check, and it uses up the single queued
        // answer.
        Leave(dialog, "inputCell1");
        // A position below the point before it is raised to that point's position + 1.
        Type(dialog, "inputCell1", "87.5");
        Type(dialog, "positionCell1", "10");
        // The row typed in column 1 is sorted by its input: 87.5 lies above 75, the largest input
        // so far, so it lands in column 9 and the others move down one. Its position of 10 is
        // below the previous 200, so it becomes 201, and 201 / 256 shows as 78.5.
        Leave(dialog, "positionCell1");
        EXPECT_EQ(Text(dialog, "inputCell9"), "87.5");
        EXPECT_EQ(Text(dialog, "positionCell9"), "78.5");
        // Zero in both cells leaves the column as it was.
        Type(dialog, "inputCell9", "0");
        Type(dialog, "positionCell9", "0");
        Leave(dialog, "positionCell9");
        Click(dialog, "cancelButton");
    });
    // Cancelling returns null and asks no save question, so the number message is the only box.
    EXPECT_EQ(m_editor->EditCurve(nullptr, "Host caption", 0), nullptr);
    ASSERT_EQ(m_notifier.Boxes().size(), 1u);
    EXPECT_EQ(m_notifier.Boxes()[0].text, "Please enter a number");
    EXPECT_EQ(m_notifier.Boxes()[0].caption, "Host caption");
    EXPECT_EQ(m_notifier.Unexpected(), 0);
}

TEST_F(CurveForgeDialog, MouseInsertsAndDeletesPoints) {
    m_editor->SetPoints(kCurve.data());
    m_notifier.QueueAnswer(IDOK);
    m_runner.QueueResult(QDialog::Accepted, [](QDialog& dialog) {
        // The graph passes its rectangle to the model in its resize event, which Qt delivers on
        // showing. Clicks sent earlier would have no laid-out graph to hit.
        ShowNow(dialog);
        auto* graph = Child<QWidget>(dialog, "curveGraph");
        ASSERT_NE(graph, nullptr);
        // Right click on the 50 % / 37.5 % point removes it, a left click at 39 % / 23 % adds one.
        const int width = graph->width() - 80;
        const int height = graph->height() - 80;
        auto pixel = [&](double x, double y) {
            return QPoint(50 + static_cast<int>(width * x / 256.0),
                          graph->height() - 50 - static_cast<int>(height * y / 256.0));
        };
        QTest::mouseClick(graph, Qt::RightButton, {}, pixel(128, 96));
        QTest::mouseClick(graph, Qt::LeftButton, {}, pixel(100, 60));
        // Removing 128 leaves 64 and 192; the new point sorts between them, so the three fill
        // columns 7 to 9 and the new one is in column 8.
        EXPECT_EQ(Text(dialog, "inputCell8"), "39.0");
        Click(dialog, "okButton");
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    });
    ICurvePoints* points = m_editor->EditCurve(nullptr, nullptr, 0);
    ASSERT_NE(points, nullptr);
    const std::vector<unsigned char> got = Read(points);
    EXPECT_EQ(got[0], 64);
    // A click hits whole pixels, so the stored value can differ slightly from the one aimed at. At
    // the graph's minimum height of 260, 180 pixels cover 256 units, about 1.4 units each.
    EXPECT_NEAR(got[2], 100, 2);
    EXPECT_NEAR(got[3], 60, 2);
    EXPECT_EQ(got[4], 192);
    EXPECT_EQ(got[6], 255);
    EXPECT_EQ(m_notifier.Unexpected(), 0);
}

// The third argument of EditCurve is 1 here, which opens the dialog read-only. No answer is queued
// because no message box may appear.
TEST_F(CurveForgeDialog, ReadOnlyChangesNothingAndEnterReturnsTheList) {
    m_editor->SetPoints(kCurve.data());
    m_runner.QueueResult(QDialog::Accepted, [](QDialog& dialog) {
        ShowNow(dialog);
        EXPECT_TRUE(Child<QPushButton>(dialog, "customButton")->isHidden());
        EXPECT_TRUE(Child<QPushButton>(dialog, "okButton")->isHidden());
        EXPECT_FALSE(Child<QPushButton>(dialog, "captureButton")->isHidden());
        EXPECT_EQ(Child<QPushButton>(dialog, "cancelButton")->text(), "Close");
        EXPECT_TRUE(Child<QLineEdit>(dialog, "inputCell5")->isReadOnly());
        Shot(dialog, "characterization-read-only");
        // Emptied first, so that an image left by something else can't satisfy the size check.
        QGuiApplication::clipboard()->clear();
        Click(dialog, "captureButton");
        EXPECT_EQ(QGuiApplication::clipboard()->image().size(), dialog.size());
        // setText works on a read-only QLineEdit too, so these rows do reach the cells. The check
        // is that leaving the cell doesn't carry them into the curve.
        Type(dialog, "inputCell9", "10");
        Type(dialog, "positionCell9", "90");
        Leave(dialog, "positionCell9");
        auto* graph = Child<QWidget>(dialog, "curveGraph");
        QTest::mouseClick(graph, Qt::LeftButton, {}, graph->rect().center());
        // Return accepts the dialog although its OK button is hidden, and EditCurve then hands
        // back the list unchanged.
        QTest::keyClick(&dialog, Qt::Key_Return);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    });
    ICurvePoints* points = m_editor->EditCurve(nullptr, nullptr, 1);
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(Read(points), std::vector<unsigned char>(kCurve.begin(), kCurve.end()));
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

TEST_F(CurveForgeDialog, SimpleLeverReplacesTheCurve) {
    m_editor->SetPoints(kCurve.data());
    // Answers are used in the order the boxes appear: the rotation message comes while the lever
    // dialog is accepted, the save question when the curve dialog is.
    m_notifier.QueueAnswer(IDOK);  // the rotation
    m_notifier.QueueAnswer(IDOK);  // the save question
    m_runner.QueueResult(QDialog::Accepted, [this](QDialog& dialog) {
        ShowNow(dialog);
        // The inner script must be queued before customButton is clicked, since that click runs
        // the lever dialog to its end before it returns.
        m_runner.QueueResult(QDialog::Accepted, [](QDialog& lever) {
            ShowNow(lever);
            EXPECT_FALSE(Child<QLineEdit>(lever, "lever2Edit")->isEnabled());
            Type(lever, "strokeEdit", "2");
            Type(lever, "lever1Edit", "4");
            Type(lever, "horizontalEdit", "50");
            Shot(lever, "lever-simple");
            Click(lever, "okButton");
            EXPECT_EQ(lever.result(), QDialog::Accepted);
        });
        Click(dialog, "customButton");
        // Seven computed points fill columns 3 to 9. At 12.5 % of the stroke of 2 the stem is 0.75
        // from level; atan(0.75 / 4) is 10.62 degrees, and (14.04 - 10.62) / 28.07 gives about
        // 12.2 %. Stored as 31 of 256, that shows as 12.1.
        EXPECT_EQ(Text(dialog, "inputCell3"), "12.5");
        EXPECT_EQ(Text(dialog, "positionCell3"), "12.1");
        QApplication::processEvents();
        Shot(dialog, "characterization-lever-curve");
        Click(dialog, "okButton");
    });
    ICurvePoints* points = m_editor->EditCurve(nullptr, "Host caption", 0);
    ASSERT_NE(points, nullptr);
    // The last pair is expected as 0, 0 although the list handed in ended in 255, 255.
    EXPECT_EQ(Read(points),
              (std::vector<unsigned char>{32,  31,  64,  63,  96,  95,  128, 128, 160, 160,
                                          192, 192, 224, 224, 255, 255, 255, 255, 0,   0}));
    ASSERT_EQ(m_notifier.Boxes().size(), 2u);
    // Level at half of the stroke, the arm of 4 swings 1 up and 1 down: 2 x atan(1 / 4) = 28.07
    // degrees.
    EXPECT_EQ(m_notifier.Boxes()[0].text, "Rotation Angle is  28.1.");
    EXPECT_EQ(m_notifier.Boxes()[0].caption, "Host caption");
}

// Runs the lever dialog once with a compound lever and returns the editor's resulting points.
TEST_F(CurveForgeDialog, CompoundLeverGivesTheSameCurveInMmAndInch) {
    std::vector<std::vector<unsigned char>> results;
    for (const char* unit : {"inch", "mm"}) {
        SCOPED_TRACE(unit);
        // Both passes share one editor, so the starting curve is set again to give each the same
        // input.
        m_editor->SetPoints(kCurve.data());
        m_notifier.QueueAnswer(IDOK);
        m_notifier.QueueAnswer(IDOK);
        m_runner.QueueResult(QDialog::Accepted, [this, unit](QDialog& dialog) {
            m_runner.QueueResult(QDialog::Accepted, [unit](QDialog& lever) {
                ShowNow(lever);
                Child<QRadioButton>(lever, "compoundRadio")->click();
                EXPECT_TRUE(Child<QLineEdit>(lever, "lever2Edit")->isEnabled());
                // The same numbers are typed for both units. The curve depends on the proportions
                // of the linkage, so the two results must be equal.
                Child<QComboBox>(lever, "unitCombo")->setCurrentText(QString::fromLatin1(unit));
                Type(lever, "strokeEdit", "2");
                Type(lever, "lever1Edit", "4");
                Type(lever, "horizontalEdit", "50");
                Type(lever, "lever2Edit", "6");
                Type(lever, "offsetEdit", "3");
                if (std::string(unit) == "mm") {
                    Shot(lever, "lever-compound");
                }
                Click(lever, "okButton");
            });
            Click(dialog, "customButton");
            Click(dialog, "okButton");
        });
        ICurvePoints* points = m_editor->EditCurve(nullptr, nullptr, 0);
        ASSERT_NE(points, nullptr);
        results.push_back(Read(points));
    }
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0], results[1]);
    // Index 14 is the x of the eighth pair, where the end mark stands after seven points.
    EXPECT_EQ(results[0][14], 255);
    EXPECT_EQ(m_notifier.Unexpected(), 0);
}

TEST_F(CurveForgeDialog, ImpossibleLinkageKeepsTheLeverDialogOpen) {
    m_editor->SetPoints(kCurve.data());
    m_notifier.QueueAnswer(IDOK);
    m_notifier.QueueAnswer(IDOK);
    m_notifier.QueueAnswer(IDOK);
    m_runner.QueueResult(QDialog::Rejected, [this](QDialog& dialog) {
        m_runner.QueueResult(QDialog::Rejected, [](QDialog& lever) {
            Child<QRadioButton>(lever, "compoundRadio")->click();
            // The arm of 4 and the link of 3 reach 7 at most, short of the offset of 8, so no
            // position of the linkage exists.
            Lever(lever, "2", "4", "50", "3", "8");
            EXPECT_NE(lever.result(), QDialog::Accepted);
            // Text that is no number in lever2Edit must also keep the dialog open.
            Lever(lever, "2", "4", "50", "x", "8");
            EXPECT_NE(lever.result(), QDialog::Accepted);
            Click(lever, "cancelButton");
        });
        Click(dialog, "customButton");
        // Nothing computed: the curve is as it was.
        EXPECT_EQ(Text(dialog, "inputCell7"), "25.0");
        Click(dialog, "cancelButton");
    });
    EXPECT_EQ(m_editor->EditCurve(nullptr, "Host caption", 0), nullptr);
    // The two presses of OK give three boxes in all. The lever dialog's number message ends in a
    // full stop, unlike the curve dialog's.
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{kLinkage, kLinkage, "Please enter a number."}));
    for (const auto& box : m_notifier.Boxes()) {
        EXPECT_EQ(box.caption, "Host caption");
    }
}

}  // namespace
}  // namespace kv::curveforge::test

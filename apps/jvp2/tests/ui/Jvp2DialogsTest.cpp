// Orlent JVP2's small dialogs offscreen: the device picture at its placeholder, Hot Swap
// Parameters in its range layout (0 and 10000 shown, the open stop adjustment hidden and sent as
// 100, refusals keep it open with the focus on the refused entry), Input Value for a text, Input
// Tag Data with the loose date reader, and the lever calculator on the caller's point list.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>
#include <string>

#include "Screenshots.h"
#include "dialogs/CDevicePictureDlg.h"
#include "dialogs/CHotSwapDlg.h"
#include "dialogs/CInputTagDataDlg.h"
#include "dialogs/CInputValueDlg.h"
#include "dialogs/CLeverCalcDlg.h"
#include "dialogs/Jvp2Dialogs.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::jvp2::jvp2_dialogs_test {
namespace {

// Drives the program's small dialogs through their real controls and checks what each hands back.
// The picture dialog is shown directly. The others open through a Run function, so a test first
// queues a result and, where it has input to give, a callback on the scripted runner. The callback
// works on the open dialog, finding controls by id, and copies what it sees into locals that are
// checked after the Run function returns. Message boxes land in a scripted notifier, so refusals
// can be counted and their texts compared.
template <class T>
T* Jvp2DialogControl(const QWidget& dialog, int id) {
    auto* control = dialog.findChild<T*>(kv::dialogs::ControlName(id));
    // EXPECT rather than ASSERT, because gtest's fatal assertions work only in functions that
    // return void; the id in the message tells which control was not found.
    EXPECT_NE(control, nullptr) << id;
    return control;
}

QString Jvp2ShotPath(const char* file) {
    const QString dir = kv::ui::test::ArtifactsDir(QStringLiteral("jvp2"));
    // QImage::save does not create directories, so the path is made first; mkpath also succeeds
    // when it already exists.
    QDir().mkpath(dir);
    return dir + QStringLiteral("/") + QString::fromUtf8(file);
}

class Jvp2DialogsTest : public ::testing::Test {
protected:
    kv::platform::ScriptedNotifier m_notifier;
    kv::ui::ScriptedModalRunner m_runner;
};

TEST_F(Jvp2DialogsTest, ThePictureDialogShowsBitmap134AtItsPlaceholder) {
    CDevicePictureDlg dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Orlent JVP2");
    EXPECT_EQ(dialog.BitmapId(), 134);
    ASSERT_NE(dialog.Placeholder(), nullptr);
    EXPECT_EQ(dialog.Placeholder()->objectName(), kv::dialogs::ControlName(1269));
    const QImage own(QStringLiteral(":/bitmaps/134.png"));
    // Fatal, because a null image has an empty size and the size comparison below would then prove
    // nothing.
    ASSERT_FALSE(own.isNull()) << "the picture is a resource of the program";
    ASSERT_FALSE(dialog.Picture().Bitmap().isNull());
    EXPECT_EQ(dialog.Picture().size(), own.size()) << "never scaled";
    EXPECT_TRUE(dialog.Picture().isVisible());
    // Both corners are mapped into dialog coordinates, so the check holds even if the two widgets
    // have different parents.
    EXPECT_EQ(dialog.Picture().mapTo(&dialog, QPoint(0, 0)),
              dialog.Placeholder()->mapTo(&dialog, QPoint(0, 0)));
    EXPECT_TRUE(kv::ui::test::Render(dialog, 1.0).save(Jvp2ShotPath("jvp2-picture.png")));
}

TEST_F(Jvp2DialogsTest, HotSwapOpensWithPositionAndRangeAndSendsTheHiddenOpenStopAs100) {
    // Both flags start as true, the opposite of what is expected, so the test fails if the
    // callback never runs.
    bool rotationShown = true;
    bool openStopShown = true;
    QString position;
    QString range;
    m_runner.QueueResult(IDOK, [&](QDialog& d) {
        // isVisibleTo asks whether the control would show if the dialog did, so a control hidden
        // on purpose is told apart from one whose dialog is not on screen yet.
        rotationShown = Jvp2DialogControl<QLineEdit>(d, kv::appkit::CHotSwapDlg::kIdRotation)
                            ->isVisibleTo(&d);
        openStopShown = Jvp2DialogControl<QLineEdit>(d, kv::appkit::CHotSwapDlg::kIdOpenStop)
                            ->isVisibleTo(&d);
        position = Jvp2DialogControl<QLineEdit>(d, kv::appkit::CHotSwapDlg::kIdPosition)->text();
        range = Jvp2DialogControl<QLineEdit>(d, kv::appkit::CHotSwapDlg::kIdRange)->text();
        d.resize(d.sizeHint());
        EXPECT_TRUE(kv::ui::test::Render(d, 1.0).save(Jvp2ShotPath("jvp2-hotswap.png")));
        // OK is clicked with no entry touched, so the values returned below are the dialog's own
        // defaults.
        Jvp2DialogControl<QPushButton>(d, IDOK)->click();
    });
    const auto values = RunHotSwap(nullptr);
    ASSERT_TRUE(values.has_value());
    EXPECT_FALSE(rotationShown);
    EXPECT_FALSE(openStopShown);
    EXPECT_EQ(position, "0");
    EXPECT_EQ(range, "10000");
    EXPECT_EQ(values->position, 0.0F);
    EXPECT_EQ(values->range, 10000);
    EXPECT_EQ(values->openStop, 100.0F);
    EXPECT_TRUE(m_notifier.Boxes().empty());

    m_runner.QueueResult(IDCANCEL);
    EXPECT_FALSE(RunHotSwap(nullptr).has_value()) << "Cancel sends nothing";
}

// One bad entry: the two texts typed, the control that must hold the focus afterwards, and the
// exact text of the box.
struct Jvp2HotSwapRefusalCase {
    const char* name;
    const char* position;
    const char* range;
    int focusId;
    const char* message;
};

TEST_F(Jvp2DialogsTest, HotSwapRefusesAnEntryAndPutsTheFocusOnIt) {
    // Each case spoils one field and keeps the other valid, so the box and the focus can only come
    // from that field. "1a" starts with a digit but is not a number, 100.5 is a number but not an
    // integer, and 40000 is an integer above 32767.
    const Jvp2HotSwapRefusalCase cases[] = {
        {"position not a number", "1a", "10000", kv::appkit::CHotSwapDlg::kIdPosition,
         "Please enter a number"},
        {"range not an integer", "35", "100.5", kv::appkit::CHotSwapDlg::kIdRange,
         "Please enter an integer"},
        {"range beyond 16 bits", "35", "40000", kv::appkit::CHotSwapDlg::kIdRange,
         "Please enter an integer between -32768 and 32767."},
    };
    for (const Jvp2HotSwapRefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh notifier for each case keeps the box count below to this case alone.
        kv::platform::ScriptedNotifier notifier;
        bool stayed = false;
        bool focused = false;
        m_runner.QueueResult(IDOK, [&](QDialog& d) {
            d.show();
            // Qt gives keyboard focus only within the active window, so the dialog is shown and
            // activated before the entry is refused.
            QApplication::setActiveWindow(&d);
            Jvp2DialogControl<QLineEdit>(d, kv::appkit::CHotSwapDlg::kIdPosition)->setText(c.position);
            Jvp2DialogControl<QLineEdit>(d, kv::appkit::CHotSwapDlg::kIdRange)->setText(c.range);
            Jvp2DialogControl<QPushButton>(d, IDOK)->click();
            // The result stays 0 until the dialog is accepted, so 0 right after the OK click means
            // the entry was refused and the dialog is still open.
            stayed = d.result() == 0;
            focused = d.focusWidget() == Jvp2DialogControl<QLineEdit>(d, c.focusId);
            // Both fields get valid texts whichever one was refused. The second OK must then close
            // the dialog with 35 and 12000, which shows that a refusal leaves it usable.
            Jvp2DialogControl<QLineEdit>(d, kv::appkit::CHotSwapDlg::kIdPosition)->setText("35");
            Jvp2DialogControl<QLineEdit>(d, kv::appkit::CHotSwapDlg::kIdRange)->setText("12000");
            Jvp2DialogControl<QPushButton>(d, IDOK)->click();
        });
        const auto values = RunHotSwap(nullptr);
        EXPECT_TRUE(stayed);
        EXPECT_TRUE(focused);
        // Exactly one box: the refused OK raises it and the corrected OK adds none.
        ASSERT_EQ(notifier.Boxes().size(), 1U);
        EXPECT_EQ(notifier.Boxes()[0].text, c.message);
        ASSERT_TRUE(values.has_value());
        EXPECT_EQ(values->position, 35.0F);
        EXPECT_EQ(values->range, 12000);
    }
}

TEST_F(Jvp2DialogsTest, InputValueGivesTheTextAsTyped) {
    QString prompt;
    m_runner.QueueResult(IDOK, [&](QDialog& d) {
        prompt = Jvp2DialogControl<QLabel>(d, CInputValueDlg::kIdPrompt)->text();
        // Decimal and hex mixed with blanks: the dialog must return this string unparsed, leaving
        // its meaning to the caller.
        Jvp2DialogControl<QLineEdit>(d, CInputValueDlg::kIdValue)->setText("3 0x10 7");
        Jvp2DialogControl<QPushButton>(d, IDOK)->click();
    });
    EXPECT_EQ(RunInputText("Command data bytes", nullptr), "3 0x10 7");
    EXPECT_EQ(prompt, "Command data bytes");
    m_runner.QueueResult(IDCANCEL);
    EXPECT_FALSE(RunInputText("Command data bytes", nullptr).has_value());
}

// One date entry and the three bytes expected back, in the order day, month, year, with the year
// counted from 1900.
struct Jvp2TagDateCase {
    const char* name;
    const char* date;  // null: the date as shown
    bool accepted;     // else the dialog stays open and the date is typed again as shown
    std::array<std::uint8_t, 3> bytes;
};

TEST_F(Jvp2DialogsTest, InputTagDataShowsThePresetAndReadsTheDateLoosely) {
    // Tag and descriptor are padded with blanks to 8 and 16 characters. Year byte 109 is 1900 +
    // 109 = 2009, hence the "05 JAN 2009" expected below.
    const Jvp2TagData preset{"FV-101  ", "feed valve      ", 5, 1, 109};
    // Two-digit years fall in different centuries: 14 gives 2014, byte 114, while 85 gives 1985,
    // byte 85. 2156 would need 256, one more than a byte holds. The refused cases expect the
    // preset's bytes because the shown date is typed again.
    const Jvp2TagDateCase cases[] = {
        {"shown date taken back", nullptr, true, {5, 1, 109}},
        {"no calendar check", "31/02/14", true, {31, 2, 114}},
        {"month code", "12 dec 1985", true, {12, 12, 85}},
        {"month 13 refused", "12/13/14", false, {5, 1, 109}},
        {"year beyond a date byte", "12/05/2156", false, {5, 1, 109}},
    };
    const std::string refusal(kv::rc::ProgramText("sUTIL5"));
    // An empty text here would make the later comparison with the box meaningless, so the test
    // stops first.
    ASSERT_FALSE(refusal.empty());
    for (const Jvp2TagDateCase& c : cases) {
        SCOPED_TRACE(c.name);
        kv::platform::ScriptedNotifier notifier;
        QString tag;
        QString descriptor;
        QString date;
        bool stayed = false;
        m_runner.QueueResult(IDOK, [&](QDialog& d) {
            tag = Jvp2DialogControl<QLineEdit>(d, CInputTagDataDlg::kIdTag)->text();
            descriptor = Jvp2DialogControl<QLineEdit>(d, CInputTagDataDlg::kIdDescriptor)->text();
            auto* dateEdit = Jvp2DialogControl<QLineEdit>(d, CInputTagDataDlg::kIdDate);
            date = dateEdit->text();
            if (c.date != nullptr) {
                dateEdit->setText(QString::fromLatin1(c.date));
            }
            Jvp2DialogControl<QPushButton>(d, IDOK)->click();
            stayed = d.result() == 0;
            if (stayed) {
                // Puts back the text read when the dialog opened, so the second OK also proves
                // that the dialog can read its own date format.
                dateEdit->setText(date);
                Jvp2DialogControl<QPushButton>(d, IDOK)->click();
            }
        });
        const auto data = RunInputTagData(preset, nullptr);
        // The padding blanks are gone both in the fields and in the returned data.
        EXPECT_EQ(tag, "FV-101");
        EXPECT_EQ(descriptor, "feed valve");
        EXPECT_EQ(date, "05 JAN 2009");
        EXPECT_EQ(stayed, !c.accepted);
        ASSERT_TRUE(data.has_value());
        // The extra parentheses keep the commas of the template arguments and braces from
        // splitting the macro's arguments.
        EXPECT_EQ((std::array<std::uint8_t, 3>{data->day, data->month, data->year}), c.bytes);
        EXPECT_EQ(data->tag, "FV-101");
        EXPECT_EQ(data->descriptor, "feed valve");
        ASSERT_EQ(notifier.Boxes().size(), c.accepted ? 0U : 1U);
        if (!c.accepted) {
            EXPECT_EQ(notifier.Boxes()[0].text, refusal);
        }
    }
    m_runner.QueueResult(IDCANCEL);
    EXPECT_FALSE(RunInputTagData(preset, nullptr).has_value());
}

TEST_F(Jvp2DialogsTest, TheLeverCalculatorWritesTheCallersListOrLeavesItOnCancel) {
    kv::appkit::CustomCurve curve{};
    // A recognisable filler: any byte that still reads 0x11 afterwards was not written by the
    // dialog.
    curve.fill(0x11);
    const kv::appkit::CustomCurve before = curve;
    m_runner.QueueResult(IDCANCEL);
    EXPECT_FALSE(RunLeverCalculator(curve, nullptr));
    EXPECT_EQ(curve, before);

    m_runner.QueueResult(IDOK, [](QDialog& d) {
        Jvp2DialogControl<QLineEdit>(d, kv::appkit::CLeverCalcDlg::kIdStroke)->setText("4");
        Jvp2DialogControl<QLineEdit>(d, kv::appkit::CLeverCalcDlg::kIdLever1)->setText("2");
        Jvp2DialogControl<QLineEdit>(d, kv::appkit::CLeverCalcDlg::kIdHorizontal)->setText("50");
        Jvp2DialogControl<QPushButton>(d, kv::appkit::CLeverCalcDlg::kIdSimple)->click();
    });
    // The total rotation box comes first, with OK only.
    m_notifier.QueueAnswer(IDOK);
    EXPECT_TRUE(RunLeverCalculator(curve, nullptr));
    EXPECT_NE(curve, before);
    // Seven pairs take 2 x 7 = 14 bytes, indexes 0 to 13, so the end mark sits at 14 and 15 and
    // index 16 is the first byte left alone.
    EXPECT_EQ(curve[14], 255) << "seven pairs, then the end mark";
    EXPECT_EQ(curve[15], 255);
    EXPECT_EQ(curve[16], 0x11) << "the bytes after the list stay the caller's";
}

}  // namespace
}  // namespace kv::jvp2::jvp2_dialogs_test

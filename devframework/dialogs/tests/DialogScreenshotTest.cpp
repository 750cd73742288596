// Renders every shared dialog, filled as a caller fills it, to PNG files under
// <build>/artifacts/dialogs (or $KV_TEST_ARTIFACTS), at the normal and at twice the pixel
// density, for people to look at. The checks are on the layout: every control lies inside the
// dialog and no two controls overlap.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QRadioButton>
#include <functional>
#include <memory>

#include "dialogs/CBitmapWnd.h"
#include "dialogs/CDebugDlg.h"
#include "dialogs/CDontShowAgainDlg.h"
#include "dialogs/CErrorDlg.h"
#include "dialogs/CInputTagDataDlg.h"
#include "dialogs/CInputValueDlg.h"
#include "dialogs/CPromptDlg.h"
#include "kv/rc/ProgramTexts.h"
#include "settings/ApplicationRegistry.h"
#include "tests/DeviceTestEnvironment.h"
#include "ui/tests/Screenshots.h"

namespace kv::dialogs::test {
namespace {

using kv::ui::test::ArtifactsDir;
using kv::ui::test::Render;

// Holds a factory and not a finished widget, because the list is read while tests are registered,
// whereas make runs in the test body, after SetUp has put the program texts and the device's date
// in place.
struct Shot {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> make;
};

std::unique_ptr<QWidget> Prompt() {
    auto dialog = std::make_unique<CPromptDlg>();
    dialog->m_Caption = "Maintenance";
    dialog->m_Message = "The valve will stroke. Make sure the process is safe. Continue?";
    return dialog;
}

std::unique_ptr<QWidget> DontShowAgain() {
    auto dialog = std::make_unique<CDontShowAgainDlg>();
    dialog->m_Message = "The device keeps 2 decimals; the value was rounded to 12.35.";
    dialog->m_DontShowAgain = 1;
    return dialog;
}

std::unique_ptr<QWidget> InputValue() {
    auto dialog = std::make_unique<CInputValueDlg>();
    dialog->m_Prompt = "Supply pressure (psi)";
    dialog->m_ValueType = CInputValueDlg::kFloatType;
    dialog->m_FloatValue = 14.5F;
    return dialog;
}

std::unique_ptr<QWidget> InputMessage() {
    auto dialog = std::make_unique<CInputValueDlg>();
    dialog->m_Prompt = "Message";
    dialog->m_Text = "CHECKED 13 DEC BY R. MILLER";
    dialog->SetTextMode(true);
    return dialog;
}

std::unique_ptr<QWidget> InputTagData() {
    auto dialog = std::make_unique<CInputTagDataDlg>();
    dialog->m_Tag = "PT-4711";
    dialog->m_Descriptor = "INLET PRESSURE";
    return dialog;
}

std::unique_ptr<QWidget> Error() {
    auto dialog = std::make_unique<CErrorDlg>();
    dialog->m_Message = "Task 3 \"Find stops\" failed: the valve did not reach its stop.";
    return dialog;
}

std::unique_ptr<QWidget> Debug() {
    auto dialog = std::make_unique<CDebugDlg>();
    // Picks the fourth button, counted from kIdFirstDisplayType, by the object name that
    // ControlName gives its id.
    dialog->findChild<QRadioButton*>(ControlName(CDebugDlg::kIdFirstDisplayType + 3))
        ->setChecked(true);
    return dialog;
}

// A device picture over a panel: the key-coloured corners show the panel.
std::unique_ptr<QWidget> Bitmap() {
    // The panel leaves a margin of 20 around the picture: 20 + 120 + 20 = 160 wide and 20 + 70 +
    // 20 = 110 high.
    auto panel = std::make_unique<QWidget>();
    panel->resize(160, 110);
    QImage image(120, 70, QImage::Format_RGB32);
    image.fill(QColor::fromRgb(CBitmapWnd::kKeyColor));
    // Leaves a frame of 10 key-coloured pixels on each side of the image. The factor passed to
    // lighter grows from 110 in row 10 to 159 in row 59, so the blue brightens downwards.
    for (int y = 10; y < 60; ++y) {
        for (int x = 10; x < 110; ++x) {
            image.setPixelColor(x, y, QColor(0x3A, 0x6E, 0xA5).lighter(100 + y));
        }
    }
    auto* picture = new CBitmapWnd();  // owned by the panel once shown on it
    picture->ShowBitmap(panel.get(), image, 20, 20);
    return panel;
}

const std::vector<Shot>& Shots() {
    // Built once on the first call and kept until the program ends, so the returned reference
    // stays valid.
    static const std::vector<Shot> shots = {
        {"prompt", Prompt},
        {"dont_show_again", DontShowAgain},
        {"input_value_float", InputValue},
        {"input_value_message", InputMessage},
        {"input_tag_data", InputTagData},
        {"error", Error},
        {"debug", Debug},
        {"bitmap_window", Bitmap},
    };
    return shots;
}

// The tag-data dialog reads the device's date, so the device object needs a map with one.
class DialogScreenshotTest : public devframework::test::DeviceTest,
                             public ::testing::WithParamInterface<Shot> {
protected:
    void SetUp() override {
        // The base comes first, since the lines below use the device and its current command map.
        DeviceTest::SetUp();
        std::string error;
        // A failure here ends SetUp and skips the test body, but TearDown still runs.
        ASSERT_TRUE(rc::LoadProgramTexts("rctest", error)) << error;
        // The variable has to be in the map before it is looked up by name to take its bytes.
        devframework::test::AddVariable(*Device().GetCurrentCmdMap(), "Date", H_ARRAY + 3);
        // Day, month and year - 1900: 13 December 2026, as 1900 + 126 = 2026.
        const std::uint8_t date[3] = {13, 12, 126};
        Variable("Date")->SetValueAt(date, 0, 3);
    }
    void TearDown() override {
        // Undoes SetUp in reverse order, so the texts loaded for one shot do not carry over into
        // the next test.
        rc::SetProgramTexts(nullptr);
        DeviceTest::TearDown();
    }
};

// Needs a widget that has been shown and laid out, because hidden children are skipped and the
// geometry is read as it stands.
void CheckLayout(const QWidget& dialog) {
    std::vector<const QWidget*> controls;
    for (const QWidget* child : dialog.findChildren<QWidget*>()) {
        // findChildren also returns nested widgets. These lie on top of their own parents and
        // would count as overlaps, and their geometry is relative to those parents, so only direct
        // children are compared.
        if (child->isVisible() && child->parentWidget() == &dialog) {
            controls.push_back(child);
        }
    }
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const QRect area = controls[i]->geometry();
        SCOPED_TRACE(controls[i]->objectName().toStdString() + " " +
                     controls[i]->metaObject()->className());
        EXPECT_TRUE(dialog.rect().contains(area)) << "inside the dialog";
        // Starting behind i tests each pair once and never a control against itself. Neighbours
        // that merely touch pass: a control at x 0 with width 10 covers 0 to 9 and does not
        // intersect one that starts at 10.
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            EXPECT_FALSE(area.intersects(controls[j]->geometry()))
                << "overlaps " << controls[j]->objectName().toStdString();
        }
    }
}

TEST_P(DialogScreenshotTest, RendersToPng) {
    const Shot& shot = GetParam();
    std::unique_ptr<QWidget> widget = shot.make();
    // Showing comes first, so that the size is adjusted with the children visible; processing the
    // events then lets pending layout work finish before anything is measured or rendered.
    widget->show();
    widget->adjustSize();
    QApplication::processEvents();
    EXPECT_TRUE(m_notifier.Boxes().empty()) << "the dialog opened without a complaint";
    CheckLayout(*widget);

    // mkpath also succeeds when the directory already exists, so repeated runs pass.
    ASSERT_TRUE(QDir().mkpath(ArtifactsDir(QStringLiteral("dialogs"))));
    for (const qreal ratio : {1.0, 2.0}) {
        const QString file =
            QStringLiteral("%1/%2@%3x.png")
                .arg(ArtifactsDir(QStringLiteral("dialogs")), QString::fromLatin1(shot.name))
                .arg(static_cast<int>(ratio));
        EXPECT_TRUE(Render(*widget, ratio).save(file)) << file.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogScreenshotTest, ::testing::ValuesIn(Shots()),
                         [](const ::testing::TestParamInfo<Shot>& info) {
                             // The shot's name becomes part of the test name, so it must be unique
                             // and made of letters, digits and underscores.
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace kv::dialogs::test

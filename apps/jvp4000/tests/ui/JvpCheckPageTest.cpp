// The Check page of Orlent JVp4000 against the simulated positioner: the positioner's picture at
// its placeholder (also when the start was abandoned, since it is placed first), the PWM
// field's label, and the readings the page's timer fills.

#include "check/CQ2Check.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <memory>

#include "JvpLineFixture.h"
#include "Screenshots.h"
#include "dialogs/DialogBase.h"
#include "ui/PropertySheet.h"

namespace kv::jvp4000::jvp_check_page_test {
namespace {

// An upper limit in milliseconds, not a fixed delay: qWaitFor returns as soon as its condition
// holds.
constexpr int kCheckWaitMs = 30000;
constexpr int kCheckPageIndex = 1;

class JvpCheckPageTest : public test::JvpLineTest {
protected:
    // The abandoned flag is set after the server is up but before the page is made and activated,
    // so the page already finds it when it starts.
    void OpenCheck(bool abandoned) {
        ASSERT_NO_FATAL_FAILURE(StartJvp(false));
        kv::appkit::Shell().startAbandoned = abandoned;
        m_sheet = std::make_unique<kv::ui::PropertySheet>(QStringLiteral("Orlent JVp4000"));
        m_sheet->AddPage(new kv::ui::PropertyPage(QStringLiteral("Monitor")));
        m_page = new CQ2Check;
        m_sheet->AddPage(m_page);
        m_sheet->resize(900, 520);
        m_sheet->show();
        m_sheet->Create();
        ASSERT_TRUE(m_sheet->SetActivePage(kCheckPageIndex));
    }
    // Destroys the page, and with it the page's timer, before the base fixture takes the line
    // down.
    void TearDown() override {
        m_sheet.reset();
        test::JvpLineTest::TearDown();
    }
    QLineEdit* CheckField(int id) {
        return m_page->findChild<QLineEdit*>(kv::dialogs::ControlName(id));
    }

    // The picture must be a child of the placeholder itself, not merely lie over it. A missing
    // placeholder ends only this helper, and the calling test goes on.
    void ExpectPictureAtPlaceholder() {
        auto* place = m_page->findChild<QWidget*>(kv::dialogs::ControlName(kJvpPicturePlace));
        ASSERT_NE(place, nullptr);
        EXPECT_TRUE(place->isVisible());
        EXPECT_FALSE(m_page->Picture().Bitmap().isNull()) << "bitmap 134 was loaded";
        EXPECT_TRUE(m_page->Picture().isVisible());
        EXPECT_EQ(m_page->Picture().parentWidget(), place);
    }

    std::unique_ptr<kv::ui::PropertySheet> m_sheet;
    CQ2Check* m_page = nullptr;
};

TEST_F(JvpCheckPageTest, PictureStandsAtItsPlaceholderAlsoWhenTheStartWasAbandoned) {
    ASSERT_NO_FATAL_FAILURE(OpenCheck(true));
    ExpectPictureAtPlaceholder();
    EXPECT_TRUE(CheckField(1090)->text().isEmpty()) << "the abandoned start read nothing";
}

TEST_F(JvpCheckPageTest, StartedPageShowsPictureReadingsAndPwmLabel) {
    ASSERT_NO_FATAL_FAILURE(OpenCheck(false));
    ExpectPictureAtPlaceholder();
    EXPECT_FALSE(CheckField(1090)->text().isEmpty()) << "the position reading";
    QString pwmLabel;
    // The page may have several form layouts. labelForField gives null for a form that does not
    // hold the field, so only the form with the PWM field supplies the text. If none does, the
    // string stays empty and the comparison fails.
    for (QFormLayout* form : m_page->findChildren<QFormLayout*>()) {
        if (auto* label = qobject_cast<QLabel*>(form->labelForField(CheckField(CQ2Check::kIdPwm)));
            label != nullptr) {
            pwmLabel = label->text();
        }
    }
    EXPECT_EQ(pwmLabel, QStringLiteral("PWM"));
}

TEST_F(JvpCheckPageTest, TimerFillsTheReadingsFromThePositioner) {
    ASSERT_NO_FATAL_FAILURE(OpenCheck(false));
    // The start may already have filled this field. Clearing it first proves that the text seen
    // afterwards came from a later pass; qWaitFor keeps the event loop running so that the timer
    // can fire.
    CheckField(1096)->clear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !CheckField(1096)->text().isEmpty(); }, kCheckWaitMs))
        << "the board temperature came from a timer pass";
    EXPECT_FALSE(CheckField(1094)->text().isEmpty()) << "the current";
    // The tag needs the identity, which has to be read before ReadInfoFields shows it.
    ASSERT_NO_FATAL_FAILURE(ReadJvpIdentity());
    m_page->ReadInfoFields();
    EXPECT_FALSE(CheckField(1009)->text().isEmpty()) << "the tag";
    const QString dir = kv::ui::test::ShotsDir();
    QDir().mkpath(dir);
    EXPECT_TRUE(kv::ui::test::Render(*m_sheet, 1.0).save(dir + QStringLiteral("/p55a-check.png")));
}

}  // namespace
}  // namespace kv::jvp4000::jvp_check_page_test

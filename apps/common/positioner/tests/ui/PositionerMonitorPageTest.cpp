/*
 * Exercises the monitor page through a small subclass that records which hooks run and a sheet
 * double that records which calls arrive. Both append names to string vectors, so one comparison
 * checks order, missing calls and extra calls together. The start hook is queued, so a test that
 * needs it must let the event loop run after OnInitDialog. The other tests drive the readouts,
 * scale markers and picture window directly and then read the widgets back.
 */
#include "positioner/PositionerMonitorPage.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFormLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/CPictureDlg.h"
#include "sheet/SheetHost.h"
#include "ui/HorizontalScale.h"
#include "ui/IndicatorLamp.h"

namespace kv::appkit {
namespace {

// Its two widget getters return null, so a test can learn what reached the sheet only from the
// recorded names.
class RecordingSheet final : public SheetHost {
public:
    void AddRemainingPages() override { calls.push_back("AddRemainingPages"); }
    void RefreshPages() override { calls.push_back("RefreshPages"); }
    void UpdateConfiguredData() override { calls.push_back("UpdateConfiguredData"); }
    QLabel* StatusText() const override { return nullptr; }
    kv::ui::IndicatorLamp* Lamp() const override { return nullptr; }

    std::vector<std::string> calls;
};

// A program's page in little: one value field of its own, the hooks recorded.
class OwnMonitorPage final : public PositionerMonitorPage {
public:
    // The provider captures the pointer and not the sheet, so a sheet passed in must outlive the
    // page; a null pointer gives a page whose provider yields no sheet. Layout belongs in this
    // body: from the base constructor a virtual call to AddValueRows would not reach the override
    // below, and m_supply would not be set yet.
    explicit OwnMonitorPage(RecordingSheet* sheet)
        : PositionerMonitorPage([sheet]() -> SheetHost* { return sheet; },
                                {.scale = {}, .picturePlaceSize = 40}),
          m_supply(MonitorReadOut("supply")) {
        AddOwnValueFields({m_supply});
        PositionerMonitorHooks hooks;
        // The hooks write to a member of this derived class, which is destroyed before the base
        // destructor runs, so none of them may fire from there.
        hooks.start = [this] { calls.push_back("start"); };
        hooks.setActive = [this] { calls.push_back("setActive"); };
        hooks.timer = [this](int id) { calls.push_back("timer " + std::to_string(id)); };
        hooks.stop = [this] { calls.push_back("stop"); };
        hooks.menu = [this](QMenu& /*menu*/) { calls.push_back("menu"); };
        LayOutPage(std::move(hooks), new QWidget());
    }

    using PositionerMonitorPage::AddSheetPages;
    using PositionerMonitorPage::OnDestroy;
    using PositionerMonitorPage::OnInitDialog;
    using PositionerMonitorPage::OnSetActive;
    using PositionerMonitorPage::OnTimer;
    using PositionerMonitorPage::OpenPictureWindow;
    using PositionerMonitorPage::RefreshSheetPages;
    using PositionerMonitorPage::RunSheetCommand;
    using PositionerMonitorPage::ShowLimitMarkers;
    using PositionerMonitorPage::ShowLiveValues;

    QLineEdit* Supply() const { return m_supply; }
    QLineEdit* Position() const { return m_position; }
    QLineEdit* Setpoint() const { return m_setpoint; }
    QPlainTextEdit* StatusText() const { return m_status; }
    kv::ui::IndicatorLamp* StatusLamp() const { return m_statusLamp; }

    std::vector<std::string> calls;

protected:
    void AddValueRows(QFormLayout& form) override {
        form.addRow(QStringLiteral("Signal (mA)"), m_signalMa);
        form.addRow(QStringLiteral("Pressure"), m_pressure);
        form.addRow(QStringLiteral("Supply"), m_supply);
    }

private:
    QLineEdit* m_supply;
};

TEST(PositionerMonitorPageTest, ALostLineEmptiesEveryValueFieldTheStatusAndTheScale) {
    OwnMonitorPage page(nullptr);
    // Fills the page first, so that the emptiness checked below is the work of ClearReadouts and
    // not the state the page started in.
    page.ShowLiveValues({"50.0", "49.5", "50.0", "12.00", "30.0", 50.0, 49.5, 50.0});
    page.Supply()->setText(QStringLiteral("35.0"));
    page.ShowStatus("More status available", true);
    ASSERT_TRUE(page.StatusLamp()->IsLit());
    ASSERT_TRUE(page.Scale()->Value().has_value());

    page.ClearReadouts();
    for (QLineEdit* field : {page.Position(), page.Setpoint(), page.Supply()}) {
        EXPECT_TRUE(field->text().isEmpty()) << field->objectName().toStdString();
    }
    EXPECT_TRUE(page.StatusText()->toPlainText().isEmpty());
    EXPECT_FALSE(page.StatusLamp()->IsLit());
    // An emptied scale may hold no value or a non-finite one; only a finite number fails.
    // has_value must come first, because an empty optional may not be dereferenced.
    EXPECT_FALSE(page.Scale()->Value().has_value() && std::isfinite(*page.Scale()->Value()));
    const auto& markers = page.Scale()->Markers();
    // An assertion that ends the test, since the next line would otherwise index past the end of a
    // shorter list.
    ASSERT_GT(markers.size(), 3U);
    EXPECT_FALSE(markers[3].enabled);
}

TEST(PositionerMonitorPageTest, ThePageEventsReachTheProgramsModel) {
    OwnMonitorPage page(nullptr);
    page.OnSetActive();
    page.OnTimer(1);
    page.OnDestroy();
    // OnInitDialog was not called, so "start" must be absent; the exact comparison would also
    // catch a hook that ran twice.
    EXPECT_EQ(page.calls, (std::vector<std::string>{"setActive", "timer 1", "stop"}));
}

TEST(PositionerMonitorPageTest, TheSheetIsReadyOnlyOnceItExistsAndTheStartHasBegun) {
    OwnMonitorPage alone(nullptr);
    // Declared before the page that points to it: locals are destroyed in reverse order, so the
    // sheet goes last.
    RecordingSheet sheet;
    OwnMonitorPage withSheet(&sheet);
    EXPECT_FALSE(withSheet.SheetReady());
    withSheet.OnInitDialog();
    alone.OnInitDialog();
    // The start is queued: it runs once the event loop has had its turn.
    EXPECT_FALSE(withSheet.SheetReady());
    // Both pages have had OnInitDialog by now, so after this turn of the loop the sheet is the
    // only difference between them.
    QCoreApplication::processEvents();
    EXPECT_EQ(withSheet.calls, std::vector<std::string>{"start"});
    EXPECT_TRUE(withSheet.SheetReady());
    EXPECT_FALSE(alone.SheetReady());

    withSheet.AddSheetPages();
    withSheet.RefreshSheetPages();
    alone.AddSheetPages();
    alone.RefreshSheetPages();
    // Four calls were made but two are recorded: those of the page without a sheet had nowhere to
    // go and had to pass quietly.
    EXPECT_EQ(sheet.calls, (std::vector<std::string>{"AddRemainingPages", "RefreshPages"}));
}

TEST(PositionerMonitorPageTest, OnlyDetachTrendAndHelpAreTheSheetsCommands) {
    OwnMonitorPage page(nullptr);
    // Outside a main sheet they are taken and do nothing.
    EXPECT_TRUE(page.RunSheetCommand(monitor_ids::kIdDetachTrend));
    EXPECT_TRUE(page.RunSheetCommand(monitor_ids::kIdHelp));
    for (const int id :
         {monitor_ids::kIdFullOpen, monitor_ids::kIdReset, monitor_ids::kIdReport, 0}) {
        EXPECT_FALSE(page.RunSheetCommand(id)) << id;
    }
}

TEST(PositionerMonitorPageTest, TheLimitMarkersTakeTheirPlacesAndColours) {
    OwnMonitorPage page(nullptr);
    const auto shown = PositionLimitMarkers(0x88, 1.0F, 95.0F, 5.0F);
    page.ShowLimitMarkers(shown);
    const auto& markers = page.Scale()->Markers();
    ASSERT_GE(markers.size(), 3U);
    // With these arguments 1.0 lands in marker 0 in blue and 95.0 in marker 1 in red, while marker
    // 2 stays off. Both numbers are exact as float, so widening them to double loses nothing.
    EXPECT_TRUE(markers[0].enabled);
    EXPECT_DOUBLE_EQ(markers[0].value, 1.0);
    EXPECT_EQ(markers[0].color, QColor(Qt::blue));
    EXPECT_TRUE(markers[1].enabled);
    EXPECT_DOUBLE_EQ(markers[1].value, 95.0);
    EXPECT_EQ(markers[1].color, QColor(Qt::red));
    EXPECT_FALSE(markers[2].enabled);
}

TEST(PositionerMonitorPageTest, ThePictureWindowClosesWithTheStart) {
    OwnMonitorPage page(nullptr);
    auto window = std::make_unique<CPictureDlg>(0, 0, "Reading", &page);
    // The window is moved away on the next line, so a guarded pointer watches it: QPointer turns
    // null when its object is destroyed.
    QPointer<CPictureDlg> watched(window.get());
    page.OpenPictureWindow(std::move(window));
    ASSERT_FALSE(watched.isNull());
    EXPECT_TRUE(watched->isVisible());
    page.CloseDevicePicture();
    // No event loop runs in between, so the window must be destroyed within the call and not
    // merely hidden or left for later deletion.
    EXPECT_TRUE(watched.isNull());
    page.CloseDevicePicture();  // a second close finds nothing to close
}

TEST(PositionerMonitorPageTest, WithoutHooksThePageStillAnswers) {
    // Unlike the pages above, this one has no sheet provider at all, rather than one that returns
    // null, and its hooks are all unset. The events and the button click pass if they simply
    // return.
    class BarePage final : public PositionerMonitorPage {
    public:
        BarePage() : PositionerMonitorPage(nullptr, {}) { LayOutPage({}, new QWidget()); }
        void ClickSetupWizard() { m_setupWizard->click(); }
        using PositionerMonitorPage::OnDestroy;
        using PositionerMonitorPage::OnSetActive;
        using PositionerMonitorPage::OnTimer;

    protected:
        void AddValueRows(QFormLayout& /*form*/) override {}
    };
    BarePage page;
    page.OnSetActive();
    page.OnTimer(1);
    page.OnDestroy();
    page.ClickSetupWizard();
    EXPECT_FALSE(page.SheetReady());
}

}  // namespace
}  // namespace kv::appkit

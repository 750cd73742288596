/*
 * Extends the shared trend page with a unit label and three buttons for the level controller,
 * shown while the sheet's controller flag is set. A button runs its dialog modally and, after OK,
 * hands the entered values to a write function, together with an adapter through which the
 * controller pages are refreshed. The controls are built hidden in the constructor; OnInitDialog
 * then marks the page as set up, and until that happens AddSamples and RescaleLevelAxis do
 * nothing. A rescale renames the level axis and moves the signal points already recorded.
 */
#include "trend/LevelTrendPage.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <array>
#include <cstdint>

#include "dialogs/CL1CtrlOutputDlg.h"
#include "dialogs/CL1PidParamDlg.h"
#include "dialogs/CL1SetpointDlg.h"
#include "dialogs/LevelControllerWrites.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "sheet/LevelPages.h"
#include "sheet/LevelSheet.h"
#include "trend/LevelTrend.h"
#include "trend/TrendGlobals.h"
#include "trend/TrendHost.h"
#include "ui/ExceptionBoundary.h"
#include "ui/LabelControl.h"
#include "ui/ModalRunner.h"
#include "workers/HartCmdPasses.h"

namespace kv::level38900 {

namespace {

constexpr std::uint8_t kTrendModeSetup = 0;
constexpr std::uint8_t kModeNormal = 3;
// The controller controls go below the channels' check boxes (tag label, five channels).
constexpr int kControllerRow = 1 + kv::appkit::kTrendChannelCount;

// A missing variable gives 0xFF, which matches neither mode constant, so ShowModeButtons then
// disables all three buttons.
std::uint8_t DeviceMode() {
    const CKvHartVariable* mode = kv::devframework::FindDeviceVariable("Device Mode", false);
    return mode != nullptr ? mode->Value(std::uint8_t{}) : std::uint8_t{0xFF};
}

// The controller pages as the writes refresh them: the Controller Monitor and Controller Setup
// entries of the sheet's pages, each when it answers the call.
class SheetControllerPages final : public LevelControllerPages {
public:
    void ShowControllerValues() override {
        if (LevelControllerPages* monitor = Find(LevelPage::ControllerMonitor)) {
            monitor->ShowControllerValues();
        }
    }
    void CancelPid() override {
        if (LevelControllerPages* monitor = Find(LevelPage::ControllerMonitor)) {
            monitor->CancelPid();
        }
    }
    void ShowPidTexts() override {
        if (LevelControllerPages* setup = Find(LevelPage::ControllerSetup)) {
            setup->ShowPidTexts();
        }
    }
    void MarkOutputFirstShow() override {
        if (LevelControllerPages* monitor = Find(LevelPage::ControllerMonitor)) {
            monitor->MarkOutputFirstShow();
        }
    }

private:
    static LevelControllerPages* Find(LevelPage page) {
        // The page is looked up at every call and no pointer is kept. Without a sheet, or without
        // a page that answers, the result is null and the refresh is skipped.
        return g_pBaseSheet != nullptr ? g_pBaseSheet->Pages().Find<LevelControllerPages>(page)
                                       : nullptr;
    }
};

// Runs `Dialog` modally; after OK, `write` sends what it left and refreshes the pages.
template <class Dialog, class Write>
bool RunControllerDialog(QWidget* parent, Write write) {
    Dialog dialog(parent);
    // Cancel returns false without writing, so a caller cannot tell it from a write that itself
    // returned false.
    if (kv::ui::RunModal(dialog) != QDialog::Accepted) {
        return false;
    }
    SheetControllerPages pages;
    // The dialog is still alive here, which the write needs because it reads the entered values
    // from it.
    return write(dialog, pages);
}

QString UnitsCaption() {
    return QString::fromStdString("(" + LevelUnitName() + ")");
}

}  // namespace

bool LevelControllerOn() {
    return g_pBaseSheet != nullptr && g_pBaseSheet->ControllerFlag() != 0;
}

LevelTrendPage::LevelTrendPage(kv::appkit::TrendHost& host, kv::appkit::TrendSetup setup,
                               QWidget* parent)
    : CTrendPage(host, std::move(setup), parent) {
    // Has to follow the base constructor, since the controls are inserted into the side panel's
    // existing layout.
    BuildControllerControls();
}

void LevelTrendPage::BuildControllerControls() {
    // The side panel must have a QBoxLayout: insertWidget places the controls at a given row, and
    // the cast gives null for any other kind of layout.
    auto* column = qobject_cast<QBoxLayout*>(SidePanel()->layout());
    m_unitsText = new QLabel(SidePanel());
    m_unitsText->setObjectName(QStringLiteral("text%1").arg(kUnitsTextId));
    const auto makeButton = [this](const QString& text, int id) {
        auto* button = new QPushButton(text, SidePanel());
        button->setObjectName(QStringLiteral("button%1").arg(id));
        return button;
    };
    m_setpointButton = makeButton(tr("Controller Setpoint Setting"), kSetpointButtonId);
    m_pidButton = makeButton(tr("PID Parameters Setting"), kPidButtonId);
    m_outputButton = makeButton(tr("Controller Output Setting"), kOutputButtonId);
    connect(m_setpointButton, &QPushButton::clicked, this,
            kv::ui::Guarded("setpoint button", [this] { OnSetpointButton(); }));
    connect(m_pidButton, &QPushButton::clicked, this,
            kv::ui::Guarded("PID button", [this] { OnPidButton(); }));
    connect(m_outputButton, &QPushButton::clicked, this,
            kv::ui::Guarded("output button", [this] { OnOutputButton(); }));
    int row = kControllerRow;
    for (QWidget* control : std::array<QWidget*, 4>{m_unitsText, m_setpointButton, m_pidButton,
                                                     m_outputButton}) {
        // The unit label takes kControllerRow and the buttons the three rows after it. All stay
        // hidden until ShowModeButtons decides whether there is a controller.
        column->insertWidget(row++, control);
        control->hide();
    }
}

QPushButton* LevelTrendPage::ControllerButton(int id) const {
    switch (id) {
        case kSetpointButtonId:
            return m_setpointButton;
        case kPidButtonId:
            return m_pidButton;
        case kOutputButtonId:
            return m_outputButton;
        default:
            return nullptr;
    }
}

void LevelTrendPage::OnInitDialog() {
    CTrendPage::OnInitDialog();
    if (!Model().IsInitialized()) {
        return;  // the start was abandoned
    }
    m_setUp = true;
    ShowUnitsText();
    ShowModeButtons(LevelControllerOn());
}

void LevelTrendPage::OnSetActive() {
    // SetpointSample converts with this scaling, so it is renewed from the current level and
    // setpoint ranges before the page becomes active.
    ComputeTrendSetpointScaling();
    CTrendPage::OnSetActive();
}

// Leaving the sheet destroys the page's window only: sampling goes on as it was, and the next
// set-up does not switch it on again.
void LevelTrendPage::OnDestroy() {
    // Read before the base class tears the window down and put back afterwards, so the base call
    // cannot change whether sampling goes on.
    const bool recording = Model().IsRecording();
    CTrendPage::OnDestroy();
    Model().SetRecording(recording);
    Model().SetKeepRecording(true);
}

void LevelTrendPage::ShowUnitsText() {
    if (HasWindow()) {
        m_unitsText->setText(UnitsCaption());
    }
}

// The controller flag decides what is visible, the device mode what can be pressed. In mode 3 the
// setpoint and PID buttons work, in mode 0 the PID and output buttons, and in any other mode, such
// as 4, none of them.
void LevelTrendPage::ShowModeButtons(bool controller) {
    if (!HasWindow()) {
        return;
    }
    for (QWidget* control : std::array<QWidget*, 4>{m_setpointButton, m_pidButton, m_outputButton,
                                                     m_unitsText}) {
        control->setVisible(controller);
    }
    ShowChannel(kSetpointChannel, controller);
    const std::uint8_t mode = DeviceMode();
    m_setpointButton->setEnabled(mode == kModeNormal);
    m_pidButton->setEnabled(mode == kModeNormal || mode == kTrendModeSetup);
    m_outputButton->setEnabled(mode == kTrendModeSetup);
    // The check box and the model each hold the channel's state, so both are set. Every call
    // overrides the user's choice: with a controller present, a setpoint channel that was unticked
    // is ticked again.
    ChannelCheck(kSetpointChannel)->setChecked(controller);
    Model().SetChannelOn(kSetpointChannel, controller);
    Changed();
}

void LevelTrendPage::RefreshModeButtons() {
    ShowModeButtons(LevelControllerOn());
}

void LevelTrendPage::AddSamples() {
    if (!m_setUp) {
        return;
    }
    // The unit is read again with each sample, so the label follows a change of the level unit
    // without a rescale.
    ShowUnitsText();
    CTrendPage::AddSamples();
}

// Brings the page in line with a new level range or unit. The titles and axis ranges come first,
// then the recorded signal points are moved, and the controls are loaded and the change announced
// last, when the model is complete.
void LevelTrendPage::RescaleLevelAxis() {
    if (!m_setUp) {
        return;
    }
    const QString unit = QString::fromStdString(LevelUnitName());
    Model().SetAxisTitle(kv::appkit::CTrendChart::kLeftAxis,
                         QStringLiteral(" (%1)").arg(unit).toStdString());
    ChannelCheck(kLevelChannel)->setText(QStringLiteral("Level (%1)").arg(unit));
    UpdateTagLabel();
    Model().ResetRanges(true);
    // The signal points were drawn on the device's level range of their time, whatever range
    // the user was looking at.
    const SignalRescale rescale = TakeSignalRescale();
    // Only the signal channel is moved, as its points depend on the range they were drawn on. If
    // the nice range goes from 0 to 100 to 0 to 200, a 12 mA point moves from 50 to 100 and still
    // lies at the middle of the axis.
    Model().RemapChannel(kSignalChannel, [&rescale](float value) {
        return RemapLevel(value, rescale.from, rescale.to);
    });
    ShowUnitsText();
    LoadControls();
    Changed();
}

bool LevelTrendPage::OnSetpointButton() {
    return RunControllerDialog<CL1SetpointDlg>(
        this, [](CL1SetpointDlg& dialog, LevelControllerPages& pages) {
            return WriteLevelSetpoint(dialog.Setpoint(), pages);
        });
}

bool LevelTrendPage::OnPidButton() {
    return RunControllerDialog<CL1PidParamDlg>(
        this, [](CL1PidParamDlg& dialog, LevelControllerPages& pages) {
            return WriteLevelPid(dialog.Values(), pages);
        });
}

bool LevelTrendPage::OnOutputButton() {
    return RunControllerDialog<CL1CtrlOutputDlg>(
        this, [](CL1CtrlOutputDlg& dialog, LevelControllerPages& pages) {
            // The mode is read after the dialog has closed, so the write gets the mode of that
            // moment and not the one in which the button was pressed.
            return WriteLevelOutput(dialog.Output(), DeviceMode(), pages);
        });
}

void LevelTrendPage::BuildPageMenu(QMenu& tools) {
    FillMenu(tools);
}

LevelTrendPage* InstallLevelTrendPage(LevelPages& pages, LevelSheet& sheet) {
    // The sheet itself serves as the page's TrendHost. The same page is then registered in two
    // places, in the page list and as the current trend page, so code that replaces it has to
    // update both.
    auto* page = new LevelTrendPage(sheet, LevelTrendSetup());
    pages.Install(LevelPage::Trend, page);
    kv::appkit::SetCurrentTrendPage(page);
    return page;
}

}  // namespace kv::level38900

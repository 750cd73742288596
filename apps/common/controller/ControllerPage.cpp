/*
 * Lays out the controller page's widgets and passes events and values between them and a
 * ControllerModel. Dialog events, the timer, finished edits, released pointers and menu choices
 * become calls on the model. Results come back through the private ControllerView side, where Show
 * repaints the widgets from one ControllerDisplay and where the model can ask for the setpoint
 * text, the timer or the wait cursor. The constructor has to finish BuildLayout before any of this
 * starts, because Show uses the widget pointers unchecked.
 */
#include "controller/ControllerPage.h"
#include "controller/ControllerPageWidgets.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "kv/rc/ProgramTexts.h"
#include "ui/ColorRef.h"
#include "ui/ExceptionBoundary.h"
#include "ui/IndicatorLamp.h"
#include "ui/LabelControl.h"
#include "ui/OutputBar.h"
#include "ui/VerticalScale.h"

namespace kv::appkit {

namespace {

// These are 0x00BBGGRR values with red in the low byte, so 0x00FFFF is green plus red.
// ColorFromColorRef has to turn them into Qt colours before a widget gets them.
constexpr std::uint32_t kControllerLampLit = 0x00FF00;    // green
constexpr std::uint32_t kControllerLampUnlit = 0x00FFFF;  // yellow
constexpr std::uint32_t kControllerAlarmLit = 0x0000FF;  // red
constexpr std::uint32_t kControllerBarColour = 0x00CC00;
// The ends of the output bar in mA, set once in BuildLayout. Show changes the range of the level
// scale but leaves this one alone.
constexpr double kOutputBarLow = 3.6;
constexpr double kOutputBarHigh = 24.0;
// The order is fixed by ShowControllerIdentity, which fills field 0 with the tag and field 4 with
// the assembly number. A label moved here would stand beside the wrong value.
constexpr std::array<const char*, 5> kControllerIdentityLabels{"Tag", "Descriptor", "Message", "Date",
                                                     "Assembly Number"};

QString PageQText(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

// `hooks` is copied into m_hooks before it is moved into the model, which holds because m_hooks is
// declared ahead of m_model. The model receives this page as its view while the widget pointers
// are still null.
ControllerPage::ControllerPage(ControllerDevice& device, ControllerPageHooks hooks,
                               ControllerOptions options, QWidget* parent)
    : kv::ui::PropertyPage(QStringLiteral("Controller"), parent),
      m_hooks(hooks),
      m_model(std::make_unique<ControllerModel>(device, static_cast<ControllerView&>(*this), std::move(hooks), options)) {
    setObjectName(QStringLiteral("ControllerPage"));
    BuildLayout();
}

ControllerPage::~ControllerPage() = default;

// The field belongs to `owner` through Qt's parent link, so callers keep a plain pointer and must
// not delete it.
QLineEdit* ControllerPage::AddReadout(QWidget* owner, const char* name) {
    auto* edit = new QLineEdit(owner);
    edit->setReadOnly(true);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

void ControllerPage::BuildLayout() {
    auto* top = new QVBoxLayout(this);
    top->addWidget(AddControllerIdentity(*this, kControllerIdentityLabels, m_identity));

    // Created without a parent; `top` takes ownership at the addLayout call further down.
    auto* middle = new QHBoxLayout;
    m_scale = new kv::ui::VerticalScale(this);
    m_scale->setObjectName(QStringLiteral("levelScale"));
    m_scale->SetColor(kv::ui::ColorFromColorRef(kControllerBarColour));
    m_scale->setMinimumHeight(220);
    middle->addWidget(m_scale);

    auto* readouts = new QGridLayout;
    m_modeLamp = new kv::ui::IndicatorLamp(this);
    m_modeLamp->setObjectName(QStringLiteral("modeLamp"));
    m_modeLamp->SetLitColor(kv::ui::ColorFromColorRef(kControllerLampLit));
    m_modeLamp->SetUnlitColor(kv::ui::ColorFromColorRef(kControllerLampUnlit));
    m_modeText = AddReadout(this, "modeText");
    readouts->addWidget(new QLabel(QStringLiteral("Mode"), this), 0, 0);
    readouts->addWidget(m_modeText, 0, 1);
    readouts->addWidget(m_modeLamp, 0, 2);
    m_setpoint = new QLineEdit(this);
    m_setpoint->setObjectName(QStringLiteral("setpoint"));
    m_setpointUnits = new QLabel(this);
    m_setpointUnits->setObjectName(QStringLiteral("setpointUnits"));
    readouts->addWidget(new QLabel(QStringLiteral("Setpoint"), this), 1, 0);
    readouts->addWidget(m_setpoint, 1, 1);
    readouts->addWidget(m_setpointUnits, 1, 2);
    m_levelHeader = new QLabel(QStringLiteral("(%)"), this);
    m_levelHeader->setObjectName(QStringLiteral("levelHeader"));
    m_setpointLevel = AddReadout(this, "setpointLevel");
    readouts->addWidget(new QLabel(QStringLiteral("Setpoint (Level Units)"), this), 2, 0);
    readouts->addWidget(m_setpointLevel, 2, 1);
    readouts->addWidget(m_levelHeader, 2, 2);
    m_level = AddReadout(this, "level");
    m_levelUnits = new QLabel(this);
    m_levelUnits->setObjectName(QStringLiteral("levelUnits"));
    readouts->addWidget(new QLabel(QStringLiteral("Level"), this), 3, 0);
    readouts->addWidget(m_level, 3, 1);
    readouts->addWidget(m_levelUnits, 3, 2);
    m_outputPercent = AddReadout(this, "outputPercent");
    readouts->addWidget(new QLabel(QStringLiteral("Output (%)"), this), 4, 0);
    readouts->addWidget(m_outputPercent, 4, 1);

    auto* status = new QGroupBox(QStringLiteral("Module Status"), this);
    auto* statusLayout = new QHBoxLayout(status);
    m_highLamp = new kv::ui::IndicatorLamp(status);
    m_highLamp->setObjectName(QStringLiteral("highAlarm"));
    m_lowLamp = new kv::ui::IndicatorLamp(status);
    m_lowLamp->setObjectName(QStringLiteral("lowAlarm"));
    // Just the lit colour is set, so an unlit alarm lamp keeps the control's default, unlike the
    // mode lamp with its two colours.
    for (kv::ui::IndicatorLamp* lamp : {m_highLamp, m_lowLamp}) {
        lamp->SetLitColor(kv::ui::ColorFromColorRef(kControllerAlarmLit));
    }
    m_alarmText = new QLabel(status);
    m_alarmText->setObjectName(QStringLiteral("alarmText"));
    statusLayout->addWidget(m_highLamp);
    statusLayout->addWidget(m_lowLamp);
    statusLayout->addWidget(m_alarmText, 1);
    // The group spans the label, read-out and unit columns. The empty row 6 takes the spare
    // height, which keeps the rows above together at the top.
    readouts->addWidget(status, 5, 0, 1, 3);
    readouts->setRowStretch(6, 1);
    middle->addLayout(readouts, 1);
    top->addLayout(middle);

    m_output = new kv::ui::OutputBar(this);
    m_output->setObjectName(QStringLiteral("outputBar"));
    m_output->SetRange(kOutputBarLow, kOutputBarHigh);
    m_output->SetColor(kv::ui::ColorFromColorRef(kControllerBarColour));
    m_output->SetUnits(QStringLiteral("mA"));
    top->addWidget(m_output);
    auto* ends = new QHBoxLayout;
    ends->addWidget(new QLabel(ControllerQText("sCTL_2"), this));
    ends->addStretch();
    ends->addWidget(new QLabel(ControllerQText("sCTL_2a"), this));
    top->addLayout(ends);

    // QLineEdit emits editingFinished on Enter and on loss of focus but not on setText, so a
    // refresh by Show does not come back here as a user's entry.
    connect(m_setpoint, &QLineEdit::editingFinished, this,
            kv::ui::Guarded("Setpoint", [this] { m_model->OnSetpointKillFocus(); }));
    // The pointer's index is dropped, since Show places just pointer 0 on this scale and on the
    // output bar.
    connect(m_scale, &kv::ui::LinearControl::PointerReleased, this,
            kv::ui::Guarded("Setpoint", [this](int, double value) {
                m_model->OnScaleSetpoint(static_cast<float>(value));
            }));
    connect(m_output, &kv::ui::LinearControl::PointerReleased, this,
            kv::ui::Guarded("Fixed current", [this](int, double value) {
                m_model->SetFixedCurrent(static_cast<float>(value));
            }));
}

// SetStartAborted has to be called before this point, because the flag is read here and nowhere
// later.
void ControllerPage::OnInitDialog() {
    kv::ui::RunGuarded("Controller", [this] { m_model->OnInitDialog(m_startAborted); });
}

void ControllerPage::OnSetActive() {
    kv::ui::RunGuarded("Controller", [this] { m_model->OnSetActive(); });
}

// The model is told but has no say: the page always agrees to being left.
bool ControllerPage::OnKillActive() {
    m_model->OnKillActive();
    return true;
}

// The id is ignored because StartTimer is the one place where this page starts a timer.
void ControllerPage::OnTimer(int /*id*/) {
    kv::ui::RunGuarded("Controller", [this] { m_model->OnTimer(); });
}

void ControllerPage::OnHelp() {
    kv::ui::RunGuarded("Help", [this] { m_model->RunCommand(m_model->Options().helpCommand); });
}

// Calling an empty std::function throws, so a missing hook is tested first and counts as not
// detached. The state is asked again for each menu, so it fits the moment the menu is built.
void ControllerPage::BuildToolsMenu(QMenu& tools) {
    const bool detached = m_hooks.trendDetached && m_hooks.trendDetached();
    AddControllerMenuItems(tools, m_model->MenuItems(detached),
                           [this](int id) { m_model->RunCommand(id); });
}

void ControllerPage::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::RightButton) {
        PropertyPage::mouseReleaseEvent(event);
        return;
    }
    ShowControllerPopup(*this, *event, [this](QMenu& menu) { BuildToolsMenu(menu); });
}

void ControllerPage::Show(const ControllerDisplay& d) {
    ShowControllerIdentity(m_identity, d.identity);
    m_modeLamp->SetLit(d.modeLampLit);
    m_modeText->setText(PageQText(d.modeText));
    m_scale->setEnabled(d.controllerOn);
    m_output->setEnabled(d.controllerOn);
    m_scale->SetPointersDraggable(d.scaleAdjustable);
    m_output->SetPointersDraggable(d.outputAdjustable);
    // Both conditions must hold: with the controller off the field is disabled even when the
    // setpoint itself is editable.
    m_setpoint->setEnabled(d.controllerOn && d.setpointEditable);
    m_setpoint->setText(PageQText(d.setpointText));
    m_setpointLevel->setText(PageQText(d.setpointLevelText));
    m_level->setText(PageQText(d.levelText));
    m_outputPercent->setText(PageQText(d.outputText));
    // The range goes in ahead of the value and the pointer, so neither is set while the scale
    // still has its previous ends.
    m_scale->SetRange(d.scaleLow, d.scaleHigh);
    m_scale->SetUnits(PageQText(d.levelUnits));
    m_scale->SetCaption(PageQText(d.scaleTitle + " " + d.scaleSubtitle));
    m_scale->SetValue(d.levelMarker);
    m_scale->SetPointer(0, d.setpointPointer);
    m_output->SetValue(d.output);
    m_output->SetPointer(0, d.manualMarker);
    m_highLamp->SetLit(d.highAlarm);
    m_lowLamp->SetLit(d.lowAlarm);
    m_alarmText->setText(PageQText(d.alarmText));
    // Replaces the "(%)" the label starts with. The scale and both level read-outs share one unit
    // text, while the setpoint has its own.
    m_levelHeader->setText(PageQText(d.levelUnits));
    m_levelUnits->setText(PageQText(d.levelUnits));
    m_setpointUnits->setText(PageQText(d.setpointUnits));
}

// Hands over the text as typed, neither trimmed nor parsed.
std::string ControllerPage::SetpointEntry() {
    return m_setpoint->text().toStdString();
}

void ControllerPage::StartTimer() {
    SetTimer(kControllerTimer, kControllerPeriod);
}

void ControllerPage::StopTimer() {
    KillTimer(kControllerTimer);
}

// One optional holds the cursor, so calls do not nest: after two calls with true a single false
// ends it, and false without a cursor does nothing.
void ControllerPage::SetWaitCursor(bool on) {
    if (on) {
        m_waitCursor.emplace();
    } else {
        m_waitCursor.reset();
    }
}

}  // namespace kv::appkit

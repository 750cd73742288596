/*
 * Builds the widgets of the Controller page and passes data between them and the model, keeping no
 * device values of its own. Input goes one way: a released pointer, the Simulate button, a menu
 * choice or a sheet event calls a method of m_model. The state to display comes the other way,
 * when the model calls Show with a complete display struct that overwrites the widgets. Show uses
 * the widget pointers without a check, so BuildLayout has to have run before the model first calls
 * it.
 */
#include "controller/Jvp1ControllerPage.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "controller/ControllerPageWidgets.h"
#include "dialogs/CInputValueDlg.h"
#include "startup/Jvp1Globals.h"
#include "ui/ColorRef.h"
#include "ui/ExceptionBoundary.h"
#include "ui/HorizontalScale.h"
#include "ui/IndicatorLamp.h"
#include "ui/VerticalScale.h"

namespace kv::jvp {

namespace jvp1_controller_page {

// A COLORREF holds red in its lowest byte and blue in its third, the reverse of the usual RRGGBB
// notation: 0xFF0000 is pure blue, 0x0000FF pure red, and 0x00C0FF is red 255 with green 192.
constexpr std::uint32_t kScaleBlue = 0xFF0000;  // COLORREF of the scale and the bar
constexpr std::uint32_t kAlarmRed = 0x0000FF;   // the alarm lamp
constexpr std::uint32_t kSimulatedAmber = 0x00C0FF;
constexpr int kScaleMinimumHeight = 240;
constexpr std::array<const char*, 5> kIdentityLabels{"Tag", "Descriptor", "Message", "Date",
                                                     "Assembly Number"};

// The bytes are read as UTF-8, so a display text in another code page would show wrong characters
// for anything beyond ASCII.
QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace jvp1_controller_page

namespace jcp = jvp1_controller_page;

QGroupBox* AddJvp1ControllerIdentity(QWidget& page, std::array<QLineEdit*, 5>& fields) {
    return kv::appkit::AddControllerIdentity(page, jcp::kIdentityLabels, fields, nullptr);
}

// The model is built from m_links.model, not from the parameter, which has been moved from by
// then. That works because m_links is declared before m_model in the class, and members are
// initialised in that order. The model gets the view while the widget pointers are still null, so
// its constructor must not call Show.
Jvp1ControllerPage::Jvp1ControllerPage(Jvp1ControllerPageLinks links, QWidget* parent)
    : kv::ui::PropertyPage(QStringLiteral("Controller"), parent),
      m_links(std::move(links)),
      m_model(std::make_unique<Jvp1ControllerModel>(static_cast<Jvp1ControllerView&>(*this),
                                                    m_links.model)) {
    setObjectName(QStringLiteral("Jvp1ControllerPage"));
    BuildLayout();
}

Jvp1ControllerPage::~Jvp1ControllerPage() = default;

// The edit is read-only for the user, but setText still changes it. It starts as a child of the
// page; adding it to the grid of the group box makes it a child of that box, which then owns it.
QLineEdit* Jvp1ControllerPage::AddReadout(const char* name) {
    auto* edit = new QLineEdit(this);
    edit->setReadOnly(true);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

// BuildReadouts runs before the connections are made because it creates m_simulate, which the last
// of them needs.
void Jvp1ControllerPage::BuildLayout() {
    auto* top = new QVBoxLayout(this);
    top->addWidget(AddJvp1ControllerIdentity(*this, m_identity));
    auto* middle = new QHBoxLayout;
    middle->addWidget(BuildReadouts(), 1);
    m_scale = new kv::ui::VerticalScale(this);
    m_scale->setObjectName(QStringLiteral("pvScale"));
    m_scale->SetColor(kv::ui::ColorFromColorRef(jcp::kScaleBlue));
    m_scale->setMinimumHeight(jcp::kScaleMinimumHeight);
    middle->addWidget(m_scale);
    top->addLayout(middle, 1);

    m_output = new kv::ui::HorizontalScale(this);
    m_output->setObjectName(QStringLiteral("outputBar"));
    // The range of the bar is fixed here once, from -5 to 110 %, while the PV scale gets its range
    // again at each Show.
    m_output->SetRange(kLowestOutput, kHighestOutput);
    m_output->SetColor(kv::ui::ColorFromColorRef(jcp::kScaleBlue));
    m_output->SetCaption(QStringLiteral("Output"));
    m_output->SetUnits(QStringLiteral("%"));
    m_output->SetDecimals(1);
    top->addWidget(m_output);

    // Both handlers ignore the pointer index, since Show places only pointer 0 on either control.
    // The result is dropped as well: false means that editing is off, and there is nothing more to
    // do here. The handlers run inside Guarded because Qt does not support an exception leaving a
    // slot.
    connect(m_scale, &kv::ui::LinearControl::PointerReleased, this,
            kv::ui::Guarded("Setpoint", [this](int, double value) {
                (void)m_model->SetSetpoint(static_cast<float>(value));
            }));
    connect(m_output, &kv::ui::LinearControl::PointerReleased, this,
            kv::ui::Guarded("Output", [this](int, double value) {
                (void)m_model->SetOutput(static_cast<float>(value));
            }));
    connect(m_simulate, &QPushButton::clicked, this,
            kv::ui::Guarded("Simulate", [this] { m_model->OnSimulate(); }));
}

QWidget* Jvp1ControllerPage::BuildReadouts() {
    auto* box = new QGroupBox(QStringLiteral("Controller"), this);
    auto* grid = new QGridLayout(box);
    int row = 0;
    // Places a caption, a field and optionally a third widget in the current row, then moves on to
    // the next. The caption label is not kept, so a row made this way cannot be hidden as a whole
    // later.
    const auto addRow = [&](const char* label, QWidget* field, QWidget* after = nullptr) {
        grid->addWidget(new QLabel(QString::fromLatin1(label), box), row, 0);
        grid->addWidget(field, row, 1);
        if (after != nullptr) {
            grid->addWidget(after, row, 2);
        }
        ++row;
    };
    m_modeText = AddReadout("mode");
    addRow("Mode", m_modeText);
    m_status = AddReadout("controllerStatus");
    m_alarmLamp = new kv::ui::IndicatorLamp(box);
    m_alarmLamp->setObjectName(QStringLiteral("alarmLamp"));
    m_alarmLamp->SetLitColor(kv::ui::ColorFromColorRef(jcp::kAlarmRed));
    addRow("Controller Status", m_status, m_alarmLamp);
    m_setpoint = AddReadout("setpoint");
    addRow("Setpoint", m_setpoint);
    m_pv = AddReadout("processVariable");
    addRow("Process Variable", m_pv);
    m_outputText = AddReadout("outputPercent");
    addRow("Output (%)", m_outputText);
    m_remote = AddReadout("remoteSetpoint");
    m_remoteUnits = new QLabel(box);
    m_remoteUnits->setObjectName(QStringLiteral("remoteUnits"));
    addRow("Remote Setpoint", m_remote, m_remoteUnits);
    // The ratio row is placed by hand and not through addRow, because its caption has to stay
    // reachable as m_ratioMark: Show hides the caption, value and units together.
    m_ratioMark = new QLabel(QStringLiteral("\u00D7 Ratio"), box);
    m_ratioMark->setObjectName(QStringLiteral("ratioMark"));
    m_ratio = AddReadout("ratioSetpoint");
    m_ratioUnits = new QLabel(box);
    m_ratioUnits->setObjectName(QStringLiteral("ratioUnits"));
    grid->addWidget(m_ratioMark, row, 0);
    grid->addWidget(m_ratio, row, 1);
    grid->addWidget(m_ratioUnits, row, 2);
    ++row;

    auto* simulateRow = new QHBoxLayout;
    m_simulate = new QPushButton(QStringLiteral("Simulate"), box);
    m_simulate->setObjectName(QStringLiteral("simulate"));
    m_simulatedLamp = new kv::ui::IndicatorLamp(box);
    m_simulatedLamp->setObjectName(QStringLiteral("simulatedLamp"));
    m_simulatedLamp->SetLitColor(kv::ui::ColorFromColorRef(jcp::kSimulatedAmber));
    m_simulatedLabel = new QLabel(QStringLiteral("Simulated PV"), box);
    m_simulatedLabel->setObjectName(QStringLiteral("simulatedLabel"));
    simulateRow->addWidget(m_simulate);
    simulateRow->addWidget(m_simulatedLamp);
    simulateRow->addWidget(m_simulatedLabel);
    simulateRow->addStretch();
    grid->addLayout(simulateRow, row, 0, 1, 3);
    // The empty row below the last one takes the spare height, so the read-outs stay together at
    // the top. With eight rows, 0 to 7, that is row 8.
    grid->setRowStretch(row + 1, 1);
    // The read-outs keep a number's width; the room left goes to the right.
    grid->setColumnStretch(3, 1);
    return box;
}

void Jvp1ControllerPage::OnInitDialog() {
    kv::ui::RunGuarded("Controller", [this] { m_model->OnInitDialog(Jvp1().startAborted); });
}

void Jvp1ControllerPage::OnSetActive() {
    kv::ui::RunGuarded("Controller", [this] { m_model->OnSetActive(); });
}

void Jvp1ControllerPage::OnDestroy() {
    m_model->OnDestroy();
}

void Jvp1ControllerPage::OnHelp() {
    kv::ui::RunGuarded("Help", [this] { m_model->RunCommand(kCtrlCmdHelp); });
}

// The menu is put together from the model's state at the moment of the call, so it must be built
// anew for each opening. An empty trendDetached link counts as a trend that is not detached.
void Jvp1ControllerPage::BuildToolsMenu(QMenu& menu) {
    const bool detached = m_links.trendDetached && m_links.trendDetached();
    kv::appkit::AddControllerMenuItems(menu, m_model->MenuItems(detached),
                                       [this](int id) { m_model->RunCommand(id); });
}

// The popup opens on release of the right button; releases of other buttons go on to the base
// class, which would otherwise never see them.
void Jvp1ControllerPage::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::RightButton) {
        PropertyPage::mouseReleaseEvent(event);
        return;
    }
    kv::appkit::ShowControllerPopup(*this, *event, [this](QMenu& menu) { BuildToolsMenu(menu); });
}

// Each call sets the whole page from the struct, with no comparison to what was shown before. A
// field the model leaves at its default is therefore shown as that default and does not keep its
// old value.
void Jvp1ControllerPage::Show(const Jvp1ControllerDisplay& d) {
    kv::appkit::ShowControllerIdentity(m_identity, d.identity);
    m_modeText->setText(jcp::Q(d.modeText));
    m_status->setText(jcp::Q(d.statusText));
    m_alarmLamp->SetLit(d.alarmLamp);
    m_setpoint->setText(jcp::Q(d.setpointText));
    m_pv->setText(jcp::Q(d.pvText));
    m_outputText->setText(jcp::Q(d.outputText));
    m_remote->setText(jcp::Q(d.remoteSetpointText));
    m_remoteUnits->setText(jcp::Q(d.spUnits));
    m_ratio->setText(jcp::Q(d.ratioSetpointText));
    m_ratioUnits->setText(jcp::Q(d.pvUnits));
    // The casts give the entries one common type; a braced list of different pointer types would
    // not compile in a range-for.
    for (QWidget* ratio : {static_cast<QWidget*>(m_ratioMark), static_cast<QWidget*>(m_ratio),
                           static_cast<QWidget*>(m_ratioUnits)}) {
        ratio->setVisible(d.ratioShown);
    }
    m_scale->SetRange(d.scaleLow, d.scaleHigh);
    m_scale->SetUnits(jcp::Q(d.pvUnits));
    m_scale->SetCaption(jcp::Q(d.markerLabels[0] + " / " + d.markerLabels[1]));
    m_scale->SetValue(d.pvMarker);
    m_scale->SetPointer(0, d.setpointPointer);
    m_scale->SetPointersDraggable(d.setpointDraggable);
    m_output->SetValue(d.positionAsSignal);
    m_output->SetPointer(0, d.outputPointer);
    m_output->SetPointersDraggable(d.outputDraggable);
    // A disabled widget gets no mouse input from Qt, so a pointer can be dragged only when both
    // its draggable flag and editing are on. The status text, the alarm lamp and the remote
    // setpoint are left out of the list and stay enabled without editing.
    for (QWidget* control :
         {static_cast<QWidget*>(m_ratio), static_cast<QWidget*>(m_output),
          static_cast<QWidget*>(m_scale), static_cast<QWidget*>(m_modeText),
          static_cast<QWidget*>(m_outputText), static_cast<QWidget*>(m_pv),
          static_cast<QWidget*>(m_setpoint), static_cast<QWidget*>(m_simulatedLamp)}) {
        control->setEnabled(d.editing);
    }
    m_simulatedLamp->SetLit(d.simulatedLamp);
    m_simulate->setEnabled(d.simulateEnabled);
    for (QWidget* simulate :
         {static_cast<QWidget*>(m_simulate), static_cast<QWidget*>(m_simulatedLamp),
          static_cast<QWidget*>(m_simulatedLabel)}) {
        simulate->setVisible(d.simulateVisible);
    }
}

// Cancel gives nullopt and not a number, because 0 % is a valid entry. The dialog starts from the
// model's manual output, and the entry is returned as typed, with no range check at this point.
std::optional<float> Jvp1ControllerPage::AskOutput(const std::string& prompt) {
    CInputValueDlg dialog(this);
    dialog.m_Prompt = prompt;
    dialog.m_ValueType = CInputValueDlg::kFloatType;
    dialog.m_FloatValue = m_model->ManualOutput();
    if (dialog.DoModal() != IDOK) {
        return std::nullopt;
    }
    return dialog.m_FloatValue;
}

}  // namespace kv::jvp

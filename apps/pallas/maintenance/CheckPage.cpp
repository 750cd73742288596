/*
 * Shows the Check page and keeps it current from CheckModel. The constructor builds the widgets,
 * OnInitDialog fills them once, and from OnSetActive on a one-shot style timer cycle asks the
 * model for new readings until the page is left or destroyed. Both menus lead to OnCommand, which
 * runs the model's commands or forwards to the sheet. The lamp is redrawn from the model's I/P
 * state after each Set or UnSet. The field tables, the edit arrays and the text list in
 * ShowReadings are matched by index, so they have to change together.
 */
#include "maintenance/CheckPage.h"

#include <QContextMenuEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>

#include "dialogs/DialogBase.h"
#include "dialogs/HartValueControls.h"
#include "maintenance/DeviceValues.h"
#include "maintenance/MaintenanceModel.h"
#include "settings/ApplicationRegistry.h"
#include "startup/PallasCommon.h"
#include "startup/PallasState.h"
#include "trend/TrendGlobals.h"
#include "ui/ExceptionBoundary.h"
#include "ui/IndicatorLamp.h"

namespace kv::pallas {

namespace {

// One edit of the page. A field with `shown` false still gets its widget, object name and text,
// but no row in the form.
struct CheckField {
    int id;
    const char* label;
    bool shown;
};

// Tag, Descriptor, Message, Date, Assembly Number.
constexpr std::array<CheckField, 5> kInfoFields{{{1009, "Tag", true},
                                                 {1010, "Descriptor", true},
                                                 {1077, "Message", true},
                                                 {1011, "Date", true},
                                                 {1107, "Assembly Number", true}}};

// In the order of CheckReadings.
constexpr std::array<CheckField, 14> kReadingFields{{{1090, "Position (%)", true},
                                                     {1091, "Lower Stop", true},
                                                     {1092, "Raw Position", true},
                                                     {1093, "Upper Stop", true},
                                                     {1094, "Current (mA)", true},
                                                     {1095, "Raw Signal", true},
                                                     {1096, "Board Temp (C)", true},
                                                     {1097, "Min Temp (C)", true},
                                                     {1098, "Max Temp (C)", true},
                                                     {1099, "I/P", true},
                                                     {1018, "Pressure", false},
                                                     {1078, "Time Open (hr)", false},
                                                     {1014, "Time Close (hr)", false},
                                                     {1108, "Time Near Closed (hr)", false}}};

// Strokes and Cycles, bound to "Total Travel" and "Number of Cycles".
constexpr std::array<CheckField, 2> kCounterFields{
    {{1012, "Strokes", false}, {1013, "Cycles", false}}};
// Paired by index with kCounterFields: entry 0 is exchanged through the Strokes edit, entry 1
// through the Cycles edit.
constexpr std::array<const char*, 2> kCounterVariables{"Total Travel", "Number of Cycles"};

// The edit is returned without a parent, so the caller has to put it in a layout or give it one.
QLineEdit* ReadOnlyField(int id) {
    auto* edit = new QLineEdit;
    edit->setObjectName(kv::dialogs::ControlName(id));
    edit->setReadOnly(true);
    return edit;
}

// Adds the fields to `form` (a hidden one takes no row) and keeps them in `edits`.
template <std::size_t N>
void AddFields(QFormLayout& form, QWidget& page, const std::array<CheckField, N>& fields,
               std::array<QLineEdit*, N>& edits) {
    for (std::size_t i = 0; i < N; ++i) {
        // Hidden fields are created too, so ShowReadings can write to each slot without testing
        // for null.
        edits[i] = ReadOnlyField(fields[i].id);
        if (fields[i].shown) {
            form.addRow(QString::fromUtf8(fields[i].label), edits[i]);
        } else {
            // No layout adopts a hidden field, so the page must become its parent here to own and
            // delete it.
            edits[i]->setParent(&page);
            edits[i]->hide();
        }
    }
}

}  // namespace

// The I/P edit and the lamp start without a parent and are adopted through the nested layouts once
// those are added to the page's own layout at the end.
CheckPage::CheckPage(QWidget* parent)
    : PropertyPage(QStringLiteral("Check"), parent),
      m_setIP(new QLineEdit),
      m_lamp(new kv::ui::IndicatorLamp),
      m_pressureUnits(new QLabel(this)) {
    setObjectName(QStringLiteral("checkPage"));
    m_exchange.caption = "Orlent JVp4000";
    m_setIP->setObjectName(kv::dialogs::ControlName(kIdSetIP));
    m_lamp->setObjectName(kv::dialogs::ControlName(kIdLamp));
    m_pressureUnits->setObjectName(kv::dialogs::ControlName(kIdPressureUnits));
    m_pressureUnits->hide();

    auto* info = new QFormLayout;
    AddFields(*info, *this, kInfoFields, m_info);
    auto* readings = new QFormLayout;
    AddFields(*readings, *this, kReadingFields, m_readings);
    auto* setIP = new QHBoxLayout;
    setIP->addWidget(m_setIP);
    setIP->addWidget(m_lamp);
    readings->addRow(QStringLiteral("Set I/P"), setIP);
    // The counters take part in the value exchange only, so they are parented to the page and stay
    // out of both columns.
    for (std::size_t i = 0; i < m_counters.size(); ++i) {
        m_counters[i] = ReadOnlyField(kCounterFields[i].id);
        m_counters[i]->setParent(this);
        m_counters[i]->hide();
    }
    auto* columns = new QHBoxLayout(this);
    columns->addLayout(info, 1);
    columns->addLayout(readings, 1);
}

void CheckPage::EnableControls(bool on) {
    // The flag is stored even before the window exists; OnInitDialog calls this again with the
    // stored flag to bring the edit into line.
    m_controlsEnabled = on && Shell().launch.userLevel >= kControlsLevel;
    if (HasWindow()) {
        m_setIP->setEnabled(m_controlsEnabled);
    }
}

// Hands a held I/P back. If the device refuses the write, the model still reports the I/P as set,
// so a later call tries again.
void CheckPage::UnsetIPIfSet() {
    if (m_model.IPSet() && HasWindow()) {
        OnUnSetIP();
    }
}

void CheckPage::ReadInfoFields() {
    if (!HasWindow()) {
        return;
    }
    ShowInfoFields(m_info);
}

void CheckPage::ShowReadings(const CheckReadings& r) {
    // The order must match kReadingFields as well as CheckReadings: text 10 is the pressure, which
    // goes to the hidden field 1018.
    const std::array<const std::string*, 14> texts{
        &r.position, &r.lowerStop, &r.rawPosition, &r.upperStop, &r.signal,
        &r.rawSignal, &r.boardTemp, &r.minTemp,     &r.maxTemp,   &r.pwm,
        &r.pressure,  &r.timeOpen,  &r.timeClosed,  &r.timeNear};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        m_readings[i]->setText(QString::fromStdString(*texts[i]));
    }
    // The counters are not part of CheckReadings; they are loaded from their variables through the
    // exchange.
    ExchangeCounters(kv::appkit::ExchangeDirection::Load);
}

void CheckPage::ExchangeCounters(kv::appkit::ExchangeDirection direction) {
    for (std::size_t i = 0; i < m_counters.size(); ++i) {
        kv::appkit::LineEditValue control(*m_counters[i]);
        // A result of 0 ends the pass, so a failure on "Total Travel" leaves "Number of Cycles"
        // untouched.
        if (kv::appkit::DDX_HartValue(m_exchange, direction, false, &control,
                                      kCounterVariables[i], kv::appkit::HartValueKind::Edit) == 0) {
            return;
        }
    }
}

void CheckPage::ShowPressureUnits() {
    m_pressureUnits->setText(QString::fromStdString(PressureUnitsText()));
}

void CheckPage::ShowIPSet() {
    m_lamp->SetLit(m_model.IPSet());
}

void CheckPage::OnInitDialog() {
    // After an abandoned start the page stays empty and no device variable is read for it.
    if (Shell().startAbandoned) {
        return;
    }
    EnableControls(m_controlsEnabled);
    ReadInfoFields();
    // Passing false leaves the "Pressure" variable as it is; the zeroing for a device without
    // sensors is left to the timer ticks.
    ShowReadings(m_model.Read(false));
    m_setIP->clear();
    if ((DeviceByte("OptionConfig") & kPressureSensors) != 0) {
        ShowPressureUnits();
    }
    ShowIPSet();
}

// Only starts the cycle: the first request goes out one period later, and until then the page
// keeps the readings it already shows.
void CheckPage::OnSetActive() {
    ShowPressureUnits();
    SetTimer(kCheckTimer, kCheckPeriod);
}

// Stops the readings but does not release a held I/P; that is the job of UnsetIPIfSet.
bool CheckPage::OnKillActive() {
    KillTimer(kCheckTimer);
    return true;
}

void CheckPage::OnDestroy() {
    KillTimer(kCheckTimer);
}

void CheckPage::OnTimer(int id) {
    if (id != kCheckTimer) {
        return;
    }
    // The tick never overlaps itself: the timer stops for the command and restarts after it.
    KillTimer(kCheckTimer);
    CheckReadings readings;
    const std::chrono::milliseconds next = m_model.Tick(readings);
    // The returned delay also tells whether the readings are valid. After a busy server `readings`
    // is still a set of empty strings, and showing it would blank the fields. This relies on
    // kCheckPeriod and kCheckBusyRetry being different.
    if (next == kCheckPeriod) {
        ShowReadings(readings);
        // The write flag is raised just for this Save and dropped again, so the Load in the next
        // ShowReadings runs with it at 0. The Save comes after ShowReadings, when the hidden edits
        // have been loaded.
        m_exchange.write = 1;
        ExchangeCounters(kv::appkit::ExchangeDirection::Save);
        m_exchange.write = 0;
    }
    // Restarts in both cases: 4000 ms after a completed tick, 1000 ms after a busy one. Without
    // this line the readings would stop after one tick.
    SetTimer(kCheckTimer, next);
}

void CheckPage::OnSetIP() {
    m_model.SetIP(m_setIP->text().toStdString());
    // The result of SetIP is not needed here, since the lamp takes its state from the model
    // whether the entry was refused, cancelled or sent.
    ShowIPSet();
}

void CheckPage::OnUnSetIP() {
    m_model.UnSetIP();
    ShowIPSet();
}

void CheckPage::BuildToolsMenu(QMenu& tools) {
    // The greying is worked out from the state at this moment, so the menu has to be rebuilt when
    // the user level, the controls flag or the trend window changes.
    FillPageMenu(tools,
                 CheckMenuItems({m_controlsEnabled, Shell().launch.userLevel,
                                 kv::appkit::DetachedTrend() != nullptr}),
                 [this](int id) { OnCommand(id); });
}

void CheckPage::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    BuildToolsMenu(menu);
    // The menu lives on the stack; exec returns only after it has closed, so it outlasts the
    // choice.
    menu.exec(event->globalPos());
}

void CheckPage::OnCommand(int id) {
    // Common entry for the Tools and the context menu. Ids that the page does not know are
    // ignored.
    kv::ui::RunGuarded("Check command", [this, id] {
        switch (id) {
            case kCmdSetIP:
                OnSetIP();
                break;
            case kCmdUnSetIP:
                OnUnSetIP();
                break;
            case kCmdCheckFullOpen:
                m_model.FullOpen();
                break;
            case kCmdCheckFullClosed:
                m_model.FullClosed();
                break;
            case kCmdCheckDetachTrend:
                ForwardToSheet(*this, SheetCommand::DetachTrend);
                break;
            case kCmdCheckHelp:
                ForwardToSheet(*this, SheetCommand::Help);
                break;
            default:
                break;
        }
    });
}

}  // namespace kv::pallas

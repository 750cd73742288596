/*
 * Builds the page's widgets and carries values between them and the model, which gets the page as
 * its view. Two field tables tie each number edit to a member of the values struct, so layout,
 * reading and showing all run over the same indices. User edits reach the model as change notices
 * and the Apply Settings button as a call, while the model works on the widgets through the view
 * methods. The m_showing flag keeps the two directions apart: text set by ShowValues is not
 * reported as an edit.
 */
#include "controller/Jvp1ControllerSettingsPage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "controller/ControllerPageWidgets.h"
#include "controller/Jvp1ControllerPage.h"
#include "positioner/ConfigurePageParts.h"
#include "startup/Jvp1Globals.h"
#include "ui/ExceptionBoundary.h"
#include "ui/WaitCursor.h"

namespace kv::jvp {

namespace jvp1_controller_settings_page {

constexpr char kWhere[] = "Controller Settings";

using S = Jvp1ControllerSettingsValues;
// The member pointer lets one loop serve all the int entries: ShowValues reads `v.*member`, and
// Parse passes its address as the target for the parsed number.
struct IntField {
    const char* label;
    const char* name;
    int S::*member;
};
// Separate from IntField because pointers to int and to float members are different types.
struct FloatField {
    const char* label;
    const char* name;
    float S::*member;
};

// The entries by their place in the page's edit arrays.
constexpr std::array<IntField, 7> kInts = {{
    {"Proportional Gain (%)", "proportionalGain", &S::kp},
    {"Integral Time (s)", "integralTime", &S::ti},
    {"Derivative Time (ms)", "derivativeTime", &S::td},
    {"Derivative Gain", "derivativeGain", &S::kd},
    {"Beta (non-linear)", "beta", &S::beta},
    {"Manual reset Bias (%)", "resetBias", &S::resetBias},
    {"Output Rate Limit (%/s)", "rateLimit", &S::rateLimit},
}};
// A row's position ties everything together: kFloats[6] is the dead zone, m_floats[6] its edit,
// and the constructor places it by the literal 6. Moving a row moves its field to another box, and
// an added row needs a longer m_floats too.
constexpr std::array<FloatField, 7> kFloats = {{
    {"Set Point Low Limit", "spLowLimit", &S::lowSPLimit},
    {"Set Point High Limit", "spHighLimit", &S::highSPLimit},
    {"Low Alarm Limit", "lowAlarm", &S::lowAlarm},
    {"High Alarm Limit", "highAlarm", &S::highAlarm},
    {"Ratio Gain", "ratioGain", &S::ratioGain},
    {"Ratio Bias", "ratioBias", &S::ratioBias},
    {"Controller Dead Zone (%)", "deadZone", &S::deadZone},
}};

}  // namespace jvp1_controller_settings_page

namespace csp = jvp1_controller_settings_page;

// The model receives `this` before the edits are created, so its constructor must not call the
// view. The edits must exist before FieldBox puts them into forms, and every connected widget
// before ConnectChanges. Boxes and columns start without a parent and get the page as owner
// through the layout installed on it.
Jvp1ControllerSettingsPage::Jvp1ControllerSettingsPage(std::function<void(QMenu& menu)> sheetItems,
                                                       QWidget* parent)
    : kv::ui::PropertyPage(QStringLiteral("Controller Settings"), parent),
      m_sheetItems(std::move(sheetItems)),
      m_model(std::make_unique<Jvp1ControllerSettingsModel>(this)),
      m_tracking(kv::appkit::ConfigureCheck("Setpoint Tracking", "trackingCheck")),
      m_freeze(kv::appkit::ConfigureCheck("Freeze on Bad Value", "freezeCheck")),
      m_apply(new QPushButton(QStringLiteral("Apply Settings"))) {
    setObjectName(QStringLiteral("controllerSettingsPage"));
    m_apply->setObjectName(QStringLiteral("applySettingsButton"));
    for (std::size_t n = 0; n < csp::kInts.size(); ++n) {
        m_ints[n] = kv::appkit::ConfigureEdit(csp::kInts[n].name);
    }
    for (std::size_t n = 0; n < csp::kFloats.size(); ++n) {
        m_floats[n] = kv::appkit::ConfigureEdit(csp::kFloats[n].name);
    }
    auto* left = new QVBoxLayout();
    left->addWidget(FieldBox("PID", {0, 1, 2, 3, 4}, {}));
    left->addStretch(1);
    auto* middle = new QVBoxLayout();
    middle->addWidget(FieldBox("Limits", {}, {0, 1, 2, 3}));
    middle->addWidget(FieldBox("Ratio", {}, {4, 5}));
    // The two 6s index different tables: int 6 is the output rate limit, float 6 the dead zone.
    middle->addWidget(FieldBox("Output", {5, 6}, {6}));
    middle->addStretch(1);
    auto* right = new QVBoxLayout();
    right->addWidget(kv::appkit::RadioGroupBox("Derivative Source", "derivativeSource",
                                               m_derivativeSource, {"PV", "Error"}));
    right->addWidget(kv::appkit::RadioGroupBox("Alarm Type", "alarmType", m_alarmType,
                                               {"Absolute", "Deviation"}));
    right->addWidget(m_tracking);
    right->addWidget(m_freeze);
    right->addStretch(1);
    auto* columns = new QHBoxLayout();
    columns->addLayout(left, 1);
    columns->addLayout(middle, 1);
    columns->addLayout(right, 1);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(m_apply);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(AddJvp1ControllerIdentity(*this, m_identity));
    layout->addLayout(columns);
    layout->addLayout(buttons);
    layout->addStretch(1);
    m_apply->setEnabled(false);
    ConnectChanges();
}

// Defined here because the header only forward-declares WaitCursor, and destroying its unique_ptr
// needs the complete type.
Jvp1ControllerSettingsPage::~Jvp1ControllerSettingsPage() = default;

// Rows follow the order of the lists, ints before floats. The indices are not checked and must lie
// within the tables, 0 to 6.
QGroupBox* Jvp1ControllerSettingsPage::FieldBox(const char* title, std::initializer_list<int> ints,
                                                std::initializer_list<int> floats) {
    auto* box = new QGroupBox(QString::fromUtf8(title));
    auto* form = new QFormLayout(box);
    for (const int n : ints) {
        form->addRow(QString::fromUtf8(csp::kInts[n].label), m_ints[n]);
    }
    for (const int n : floats) {
        form->addRow(QString::fromUtf8(csp::kFloats[n].label), m_floats[n]);
    }
    return box;
}

void Jvp1ControllerSettingsPage::ConnectChanges() {
    // The flag is tested when a signal arrives, not when it is connected, so one handler can serve
    // all the entries.
    const auto changed = [this] {
        if (!m_showing) {
            kv::ui::RunGuarded(csp::kWhere, [this] { m_model->OnFieldChanged(); });
        }
    };
    // This list compiles only while both arrays have the same type, so m_ints and m_floats must
    // keep equal lengths.
    for (const auto* edits : {&m_ints, &m_floats}) {
        for (QLineEdit* edit : *edits) {
            // textChanged also fires for setText, which is why the handler has to look at
            // m_showing.
            connect(edit, &QLineEdit::textChanged, this, changed);
        }
    }
    for (QButtonGroup* group : {m_derivativeSource, m_alarmType}) {
        // Unlike textChanged, the click signals of the radio buttons and check boxes are not
        // emitted when code sets their state.
        connect(group, &QButtonGroup::idClicked, this, changed);
    }
    for (QCheckBox* box : {m_tracking, m_freeze}) {
        connect(box, &QCheckBox::clicked, this, changed);
    }
    connect(m_apply, &QPushButton::clicked, this,
            kv::ui::Guarded(csp::kWhere, [this] { OnApplySettingsButton(); }));
}

void Jvp1ControllerSettingsPage::OnInitDialog() {
    kv::ui::RunGuarded(csp::kWhere, [this] { m_model->OnInitDialog(); });
}

void Jvp1ControllerSettingsPage::OnSetActive() {
    kv::ui::RunGuarded(csp::kWhere, [this] { m_model->OnSetActive(); });
}

// Has no guard of its own; the button's connection wraps it, so an exception reaches any other
// caller. The result is dropped.
void Jvp1ControllerSettingsPage::OnApplySettingsButton() {
    (void)m_model->OnApplySettings();
}

void Jvp1ControllerSettingsPage::BuildToolsMenu(QMenu& menu) {
    // Calling an empty std::function would throw, so a page made without sheet items gets an empty
    // menu.
    if (m_sheetItems) {
        m_sheetItems(menu);
    }
}

void Jvp1ControllerSettingsPage::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    // The items must be in place before sizeHint is asked for the width that shifts the menu left.
    BuildToolsMenu(menu);
    // Right-aligned at the click point.
    menu.exec(event->globalPos() - QPoint(menu.sizeHint().width(), 0));
}

std::optional<Jvp1ControllerSettingsValues> Jvp1ControllerSettingsPage::ReadValues(
    const Jvp1ControllerSettingsValues& values) {
    return Parse(values, true);
}

std::optional<Jvp1ControllerSettingsValues> Jvp1ControllerSettingsPage::PeekValues(
    const Jvp1ControllerSettingsValues& values) {
    return Parse(values, false);
}

// Works on a copy, so members without a widget, such as the identity, pass through unchanged, and
// a refused number leaves the caller's values as they were. `report` decides only whether the user
// is told; the result is the same either way.
std::optional<Jvp1ControllerSettingsValues> Jvp1ControllerSettingsPage::Parse(
    const Jvp1ControllerSettingsValues& values, bool report) {
    Jvp1ControllerSettingsValues v = values;
    std::vector<kv::appkit::NumberEdit> edits;
    for (std::size_t n = 0; n < csp::kInts.size(); ++n) {
        // An int entry leaves the float target null and gives the int target instead. The targets
        // point into `v`, which must stay in place until the edits are read.
        edits.push_back({m_ints[n], nullptr, &(v.*csp::kInts[n].member)});
    }
    for (std::size_t n = 0; n < csp::kFloats.size(); ++n) {
        edits.push_back({m_floats[n], &(v.*csp::kFloats[n].member)});
    }
    const char* message = nullptr;
    // One refused edit rejects the whole set, before the radio buttons and check boxes are read.
    if (QLineEdit* refused = kv::appkit::ReadNumberEdits(edits, message)) {
        if (report) {
            kv::appkit::RefuseEntry(*refused, message, kProgramTitle);
        }
        return std::nullopt;
    }
    v.derivativeSource = kv::appkit::CheckedRadioOr(*m_derivativeSource, v.derivativeSource);
    v.alarmType = kv::appkit::CheckedRadioOr(*m_alarmType, v.alarmType);
    v.tracking = m_tracking->isChecked();
    v.freeze = m_freeze->isChecked();
    return v;
}

void Jvp1ControllerSettingsPage::ShowValues(const Jvp1ControllerSettingsValues& v) {
    // Without the flag, each setText that alters an edit would mark the page as changed, although
    // the user typed nothing.
    m_showing = true;
    kv::appkit::ShowControllerIdentity(m_identity, v.identity);
    for (std::size_t n = 0; n < csp::kInts.size(); ++n) {
        m_ints[n]->setText(QString::number(v.*csp::kInts[n].member));
    }
    for (std::size_t n = 0; n < csp::kFloats.size(); ++n) {
        m_floats[n]->setText(kv::appkit::ConfigureFloatText(v.*csp::kFloats[n].member));
    }
    kv::appkit::CheckRadio(*m_derivativeSource, v.derivativeSource);
    kv::appkit::CheckRadio(*m_alarmType, v.alarmType);
    m_tracking->setChecked(v.tracking);
    m_freeze->setChecked(v.freeze);
    m_showing = false;
}

// Needs no m_showing, since the identity edits are not connected to the change handler; typed
// entries stay untouched.
void Jvp1ControllerSettingsPage::ShowIdentity(const kv::appkit::ControllerIdentity& identity) {
    kv::appkit::ShowControllerIdentity(m_identity, identity);
}

// `editing` and `apply` are independent, so the entries can be open while the button stays
// disabled.
void Jvp1ControllerSettingsPage::EnableControls(bool editing, bool apply) {
    for (const auto* edits : {&m_ints, &m_floats}) {
        for (QLineEdit* edit : *edits) {
            edit->setEnabled(editing);
        }
    }
    for (QButtonGroup* group : {m_derivativeSource, m_alarmType}) {
        for (QAbstractButton* button : group->buttons()) {
            button->setEnabled(editing);
        }
    }
    m_tracking->setEnabled(editing);
    m_freeze->setEnabled(editing);
    m_apply->setEnabled(apply);
}

void Jvp1ControllerSettingsPage::EnableApply(bool enable) {
    m_apply->setEnabled(enable);
}

// The cursor lasts as long as the object. Calls are not counted: after two with true, a single
// false ends it, and a false without a true does nothing.
void Jvp1ControllerSettingsPage::SetWaitCursor(bool on) {
    if (on) {
        m_waitCursor = std::make_unique<kv::ui::WaitCursor>();
    } else {
        m_waitCursor.reset();
    }
}

}  // namespace kv::jvp

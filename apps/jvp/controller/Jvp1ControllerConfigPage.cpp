/*
 * Shows the controller configuration in widgets and turns the widgets back into a
 * Jvp1ControllerConfigValues; checking, storing and writing are left to the model. User edits go
 * through ConnectChanges to the model's OnFieldChanged. The model answers through the view
 * methods: it fills the controls with ShowValues and reads them with ReadValues or PeekValues,
 * which share Parse. m_showing tells the page's own filling apart from a user's edit. Button, edit
 * and page events enter the model through RunGuarded or Guarded.
 */
#include "controller/Jvp1ControllerConfigPage.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "controller/ControllerPageWidgets.h"
#include "controller/Jvp1ControllerPage.h"
#include "positioner/ConfigurePageParts.h"
#include "startup/Jvp1Globals.h"
#include "ui/ExceptionBoundary.h"

namespace kv::jvp {

namespace jvp1_controller_config_page {

constexpr char kWhere[] = "Controller Config";

// The lists are sorted as a sorted drop-down list sorts: without regard to case.
void FillUnitList(QComboBox& list) {
    QStringList names;
    for (const char* name : kJvp1ControllerUnitNames) {
        names.append(QString::fromUtf8(name));
    }
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    list.addItems(names);
}

// A unit of the device that the list lacks is shown as one more entry, so that it stays.
void ShowUnit(QComboBox& list, const std::string& unit) {
    // Drops the extra entry left by an earlier device unit. The 51 known names fill indexes 0 to
    // 50 and an unknown unit is appended behind them at 51, so cutting from the end leaves the
    // sorted names whole and extras cannot pile up.
    while (list.count() > static_cast<int>(kJvp1ControllerUnitNames.size())) {
        list.removeItem(list.count() - 1);
    }
    const QString text = QString::fromStdString(unit);
    // findText compares exactly and with case by default, so "PSI" would not match "psi" and would
    // get its own entry.
    if (list.findText(text) < 0) {
        list.addItem(text);
    }
    list.setCurrentIndex(list.findText(text));
}

// The list is made without a parent; adding it to the form layout hands it to the group box, which
// then deletes it with the page.
QComboBox* UnitList(const char* name) {
    auto* list = new QComboBox();
    list->setObjectName(QString::fromUtf8(name));
    FillUnitList(*list);
    return list;
}

}  // namespace jvp1_controller_config_page

namespace ccp = jvp1_controller_config_page;

// The model receives this page as its view before the widgets below it in the list exist, so the
// model's constructor must not call back into the view.
Jvp1ControllerConfigPage::Jvp1ControllerConfigPage(Jvp1ControllerConfigPageLinks links,
                                                   QWidget* parent)
    : kv::ui::PropertyPage(QStringLiteral("Controller Config"), parent),
      m_sheetItems(std::move(links.sheetItems)),
      m_model(std::make_unique<Jvp1ControllerConfigModel>(this, std::move(links.model))),
      m_initialSetpoint(kv::appkit::ConfigureEdit("initialSetpoint")),
      m_period(kv::appkit::ConfigureEdit("controllerPeriod")),
      m_pvUnits(ccp::UnitList("pvUnits")),
      m_spUnits(ccp::UnitList("spUnits")),
      m_ratio(kv::appkit::ConfigureCheck("Ratio Control", "ratioCheck")),
      m_controllerOn(kv::appkit::ConfigureCheck("Process Controller On", "controllerOnCheck")),
      m_apply(new QPushButton(QStringLiteral("Apply"))) {
    setObjectName(QStringLiteral("controllerConfigPage"));
    m_apply->setObjectName(QStringLiteral("applyButton"));
    auto* values = new QGroupBox(QStringLiteral("Controller"));
    values->setObjectName(QStringLiteral("controllerFrame"));
    auto* form = new QFormLayout(values);
    form->addRow(QStringLiteral("Initial Setpoint (PV Units)"), m_initialSetpoint);
    form->addRow(QStringLiteral("Controller Period (sec)"), m_period);
    form->addRow(QStringLiteral("PV Units Code"), m_pvUnits);
    form->addRow(QStringLiteral("Remote SP Units Code"), m_spUnits);
    form->addRow(m_ratio);
    form->addRow(m_controllerOn);

    auto* left = new QVBoxLayout();
    left->addWidget(values);
    left->addStretch(1);
    auto* right = new QVBoxLayout();
    right->addWidget(kv::appkit::RadioGroupBox("Action", "action", m_action,
                                               {"Direct Acting", "Reverse Acting"}));
    // The order of the labels is the stored value: "Startup Remote" comes second and stands for
    // kStartRemote, 1. Reordering them would change what is written to the device. The Action
    // radios follow the same rule, with 0 direct and 1 reverse.
    right->addWidget(kv::appkit::RadioGroupBox(
        "Startup Mode", "startup", m_startup,
        {"Startup Local", "Startup Remote", "Startup Last Mode", "Local Only"}));
    right->addStretch(1);
    auto* columns = new QHBoxLayout();
    columns->addLayout(left, 1);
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
    // Comes last because it connects m_action and m_startup, which are null until the radio boxes
    // above have been built.
    ConnectChanges();
}

Jvp1ControllerConfigPage::~Jvp1ControllerConfigPage() = default;

void Jvp1ControllerConfigPage::ConnectChanges() {
    // The m_showing test matters for the line edits: textChanged also fires on setText, so without
    // it loading device values would mark the page as changed. The signals used for the radios,
    // check boxes and lists come from user action and not from setChecked or setCurrentIndex.
    const auto changed = [this] {
        if (!m_showing) {
            kv::ui::RunGuarded(ccp::kWhere, [this] { m_model->OnFieldChanged(); });
        }
    };
    for (QLineEdit* edit : {m_initialSetpoint, m_period}) {
        connect(edit, &QLineEdit::textChanged, this, changed);
    }
    for (QButtonGroup* group : {m_action, m_startup}) {
        connect(group, &QButtonGroup::idClicked, this, changed);
    }
    for (QCheckBox* box : {m_ratio, m_controllerOn}) {
        connect(box, &QCheckBox::clicked, this, changed);
    }
    for (QComboBox* list : {m_pvUnits, m_spUnits}) {
        // activated also fires when the user picks the entry already shown, so that counts as a
        // change too.
        connect(list, &QComboBox::activated, this, changed);
    }
    connect(m_apply, &QPushButton::clicked, this,
            kv::ui::Guarded(ccp::kWhere, [this] { OnApplyButton(); }));
}

void Jvp1ControllerConfigPage::OnInitDialog() {
    kv::ui::RunGuarded(ccp::kWhere, [this] { m_model->OnInitDialog(); });
}

void Jvp1ControllerConfigPage::OnSetActive() {
    kv::ui::RunGuarded(ccp::kWhere, [this] { m_model->OnSetActive(); });
}

bool Jvp1ControllerConfigPage::OnKillActive() {
    // The starting value is the answer if the guarded call ends before the model has given one:
    // the page may then be left.
    bool leave = true;
    kv::ui::RunGuarded(ccp::kWhere, [&] { leave = m_model->OnKillActive(); });
    return leave;
}

void Jvp1ControllerConfigPage::OnApplyButton() {
    // Qt stacks override cursors, so this one needs its matching restore after the guarded call.
    // The wait is noticeable, as the model's write includes a pause of 500 ms on this thread.
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    (void)kv::ui::RunGuarded(ccp::kWhere, [this] { (void)m_model->OnApply(); });
    QApplication::restoreOverrideCursor();
}

// True means that the command belonged to this page, not that Manual mode was reached. The page's
// Help id also gets false here and is left to the caller.
bool Jvp1ControllerConfigPage::OnCommand(int id) {
    if (id != kCmdControllerConfigManualMode) {
        return false;
    }
    kv::ui::RunGuarded(ccp::kWhere, [this] { m_model->OnManualMode(); });
    return true;
}

void Jvp1ControllerConfigPage::BuildToolsMenu(QMenu& menu) {
    if (m_sheetItems) {
        m_sheetItems(menu);
    }
}

void Jvp1ControllerConfigPage::contextMenuEvent(QContextMenuEvent* event) {
    // The menu can live on the stack because exec returns only after it has closed. With a width
    // hint of 180 and a click at x 500, its left edge is placed at 320.
    QMenu menu(this);
    BuildToolsMenu(menu);
    // Right-aligned at the click point.
    menu.exec(event->globalPos() - QPoint(menu.sizeHint().width(), 0));
}

std::optional<Jvp1ControllerConfigValues> Jvp1ControllerConfigPage::ReadValues(
    const Jvp1ControllerConfigValues& values) {
    return Parse(values, true);
}

std::optional<Jvp1ControllerConfigValues> Jvp1ControllerConfigPage::PeekValues(
    const Jvp1ControllerConfigValues& values) {
    return Parse(values, false);
}

std::optional<Jvp1ControllerConfigValues> Jvp1ControllerConfigPage::Parse(
    const Jvp1ControllerConfigValues& values, bool report) {
    // Starting from the caller's values carries through what has no input control here, such as
    // the identity. The copy is returned only when both numbers were read, so a caller gets a
    // complete set or none.
    Jvp1ControllerConfigValues v = values;
    // The period is kept as typed (its count is taken from the digits), but must be a number.
    float period = 0.0F;
    const std::vector<kv::appkit::NumberEdit> edits = {{m_initialSetpoint, &v.initialSetpoint},
                                                       {m_period, &period}};
    const char* message = nullptr;
    if (QLineEdit* refused = kv::appkit::ReadNumberEdits(edits, message)) {
        // PeekValues comes here with report false, so a half-typed number during the change test
        // does not raise a message box.
        if (report) {
            kv::appkit::RefuseEntry(*refused, message, kProgramTitle);
        }
        return std::nullopt;
    }
    v.period = m_period->text().toStdString();
    // v still holds the caller's action and start-up mode at this point, and they are passed as
    // the fallback for a group without a checked radio.
    v.action = kv::appkit::CheckedRadioOr(*m_action, v.action);
    v.startup = kv::appkit::CheckedRadioOr(*m_startup, v.startup);
    // The current text may be the extra entry added by ShowUnit, so a device unit outside the
    // known names is read back unchanged.
    v.pvUnits = m_pvUnits->currentText().toStdString();
    v.spUnits = m_spUnits->currentText().toStdString();
    v.ratio = m_ratio->isChecked();
    v.controllerOn = m_controllerOn->isChecked();
    return v;
}

void Jvp1ControllerConfigPage::ShowValues(const Jvp1ControllerConfigValues& v) {
    // Must be set before the first setText and cleared after the last control is filled; otherwise
    // showing values would itself report a change to the model.
    m_showing = true;
    kv::appkit::ShowControllerIdentity(m_identity, v.identity);
    m_initialSetpoint->setText(kv::appkit::ConfigureFloatText(v.initialSetpoint));
    m_period->setText(QString::fromStdString(v.period));
    kv::appkit::CheckRadio(*m_action, v.action);
    kv::appkit::CheckRadio(*m_startup, v.startup);
    ccp::ShowUnit(*m_pvUnits, v.pvUnits);
    ccp::ShowUnit(*m_spUnits, v.spUnits);
    m_ratio->setChecked(v.ratio);
    m_controllerOn->setChecked(v.controllerOn);
    m_showing = false;
}

void Jvp1ControllerConfigPage::EnableControls(bool editing, bool apply) {
    for (QWidget* widget : std::initializer_list<QWidget*>{m_initialSetpoint, m_period, m_pvUnits,
                                                           m_spUnits, m_ratio, m_controllerOn}) {
        widget->setEnabled(editing);
    }
    // A QButtonGroup is not a widget and cannot be disabled itself, so its buttons are switched
    // one by one. Apply has its own flag because it can be off while the entries are open for
    // editing.
    for (QButtonGroup* group : {m_action, m_startup}) {
        for (QAbstractButton* button : group->buttons()) {
            button->setEnabled(editing);
        }
    }
    m_apply->setEnabled(apply);
}

void Jvp1ControllerConfigPage::EnableApply(bool enable) {
    m_apply->setEnabled(enable);
}

}  // namespace kv::jvp

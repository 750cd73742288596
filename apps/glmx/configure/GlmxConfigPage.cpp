/*
 * Builds the Configuration page's widgets and serves as the view of GlmxConfigModel, which holds
 * the values and the rules. User input goes from a widget signal to a model handler, and the model
 * comes back through the view calls to read the controls, show values, and hide or enable
 * controls. Reading starts from the values the model passes in, so what is not read keeps its old
 * value. While the page fills its own fields, m_showing stops those updates from counting as user
 * changes. The widgets and the controller box must exist before the model makes its first view
 * call.
 */
#include "configure/GlmxConfigPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "positioner/ConfigurePageParts.h"
#include "sheet/GlmxSheet.h"
#include "startup/GlmxGlobals.h"
#include "ui/ExceptionBoundary.h"

namespace kv::glmx {

namespace {

namespace ak = kv::appkit;

// The same limits as noted at GlmxConfigValues: 8, 16 and 32 characters. The constructor hands
// them to the edits; the date and the number edits get none.
constexpr int kCfgPageTagLength = 8;
constexpr int kCfgPageDescriptorLength = 16;
constexpr int kCfgPageMessageLength = 32;

// The model's strings are taken as UTF-8, and toStdString in Choices turns them back the same way,
// so accented text survives the round trip.
QString CfgPageText(const std::string& text) {
    return QString::fromStdString(text);
}

// The label has no parent yet; the layout it is added to gives it one, and with that an owner. The
// object name is set only when one is passed, so plain captions stay unnamed.
QLabel* CfgPageLabel(const char* text, const char* name = nullptr) {
    auto* label = new QLabel(QString::fromUtf8(text));
    if (name != nullptr) {
        label->setObjectName(QString::fromUtf8(name));
    }
    return label;
}

// Trims the edit's text at both ends when it gains the focus.
class CfgPageTrimOnFocus : public QObject {
public:
    using QObject::QObject;

protected:
    // Handles only the focus-in of a line edit, and passes each event on to the base, so the edit
    // still gets its focus. " LT-5 " becomes "LT-5" before the user types. setText does not emit
    // textEdited, so trimming alone does not reach OnChange.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn) {
            if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
                const QString trimmed = edit->text().trimmed();
                if (trimmed != edit->text()) {
                    edit->setText(trimmed);
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

// The model is made first and receives the page while the widget pointers are still unset, so its
// constructor may keep the reference but must not call the view. The widgets are made here without
// a parent and placed by the box functions below.
GlmxConfigPage::GlmxConfigPage(GlmxPages& pages)
    : GlmxDataPage(QStringLiteral("Configuration"), "configurationPage", pages, kConfigHelpContext),
      m_model(std::make_unique<GlmxConfigModel>(*this)),
      m_tag(ak::ConfigureEdit("tag", kCfgPageTagLength)),
      m_descriptor(ak::ConfigureEdit("descriptor", kCfgPageDescriptorLength)),
      m_message(ak::ConfigureEdit("message", kCfgPageMessageLength)),
      m_date(ak::ConfigureEdit("date")),
      m_assembly(ak::ConfigureEdit("assemblyNumber")),
      m_polling(ak::ConfigureEdit("pollingAddress")),
      m_mode(GlmxDropList("transmitterMode", {"1. Level", "2. Interface"})),
      m_mounting(GlmxDropList("mounting", {"1. Left", "2. Right"})),
      m_action(GlmxDropList("action", {"1. Direct", "2. Reverse"})),
      m_language(GlmxDropList("language", {"1. English", "2. French"})),
      m_lock(ak::ConfigureCheck("Lock Out Buttons", "lockButtons")),
      m_passwordLabel(CfgPageLabel("Button Lock Password", "passwordLabel")),
      m_password(ak::ConfigureEdit("password")),
      m_failsafeOn(ak::ConfigureCheck("Failsafe Current (mA)", "failsafeOn")),
      m_failsafe(ak::ConfigureEdit("failsafe")),
      m_lowAlarmOn(ak::ConfigureCheck("Low Alarm", "lowAlarmOn")),
      m_lowAlarm(ak::ConfigureEdit("lowAlarm")),
      m_lowUnits(CfgPageLabel("....", "lowAlarmUnits")),
      m_highAlarmOn(ak::ConfigureCheck("High Alarm", "highAlarmOn")),
      m_highAlarm(ak::ConfigureEdit("highAlarm")),
      m_highUnits(CfgPageLabel("....", "highAlarmUnits")),
      m_time1Label(CfgPageLabel("Time 1 (sec)", "time1Label")),
      m_time1(ak::ConfigureEdit("time1")),
      m_delayEnabled(ak::ConfigureCheck("Enabled", "failsafeDelayEnabled")),
      m_time2Label(CfgPageLabel("Time 2 (sec)", "time2Label")),
      m_time2(ak::ConfigureEdit("time2")),
      m_controllerBox(nullptr),
      m_controllerEnable(ak::ConfigureCheck("Controller Enable", "controllerEnable")),
      m_lowSetpoint(ak::ConfigureEdit("lowSetpoint")),
      m_highSetpoint(ak::ConfigureEdit("highSetpoint")),
      m_initialSetpoint(ak::ConfigureEdit("initialSetpoint")),
      m_setpointUnit(GlmxDropList("setpointUnits", GlmxConfigModel::SetpointUnitNames())),
      m_rate(ak::ConfigureEdit("controllerRate")),
      m_factoryEnable(new QPushButton(QStringLiteral("Factory Enable"))) {
    // Nothing has been changed yet; later the model switches the button through EnableApply.
    ApplyButton()->setEnabled(false);
    // The transmitter's factory code is not the program's: the button stays hidden.
    m_factoryEnable->setObjectName(QStringLiteral("factoryEnableButton"));
    // A widget hidden explicitly stays hidden when its parent is shown, so the button can still
    // take its place in the bottom row.
    m_factoryEnable->hide();
    // Room for the longest unit name beside the alarm levels.
    for (QLabel* units : {m_lowUnits, m_highUnits}) {
        // Without a minimum the column would change width when ShowLevelUnits replaces the "...."
        // placeholder with a longer or shorter unit.
        units->setMinimumWidth(units->fontMetrics().horizontalAdvance(QStringLiteral("(CuMtr)")));
    }
    // One filter serves all three edits, and as a child of the page it is deleted with it.
    auto* trim = new CfgPageTrimOnFocus(this);
    for (QLineEdit* edit : {m_tag, m_descriptor, m_message}) {
        edit->installEventFilter(trim);
    }

    // The stretch at the end of each column takes the spare height, so the boxes stay at the top;
    // both columns share the width equally.
    auto* left = new QVBoxLayout();
    left->addWidget(IdentityBox());
    left->addWidget(TransmitterBox());
    left->addStretch(1);
    auto* right = new QVBoxLayout();
    right->addWidget(AlarmBox());
    right->addWidget(ControllerBox());
    right->addStretch(1);
    auto* columns = new QHBoxLayout();
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    // Set on the page itself, this layout makes the page the parent of the boxes placed in it,
    // which were created without one.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addLayout(BottomRow({m_factoryEnable}));

    connect(ApplyButton(), &QPushButton::clicked, this, [this] { OnApplyButton(); });
    // Comes last, when all widgets are made and placed.
    ConnectChanges();
}

GlmxConfigPage::~GlmxConfigPage() = default;

// Returns the box without a parent for the constructor to place. The grid belongs to the box, so
// the edits become the box's children.
QGroupBox* GlmxConfigPage::IdentityBox() {
    auto* box = new QGroupBox(QStringLiteral("Tag Data"));
    auto* grid = new QGridLayout(box);
    int row = 0;
    for (const auto& [text, edit] :
         {std::pair{"Tag", m_tag}, std::pair{"Descriptor", m_descriptor},
          std::pair{"Message", m_message}, std::pair{"Date", m_date},
          std::pair{"Assembly Number", m_assembly}, std::pair{"Polling Address", m_polling}}) {
        grid->addWidget(CfgPageLabel(text), row, 0);
        grid->addWidget(edit, row, 1);
        ++row;
    }
    return box;
}

QGroupBox* GlmxConfigPage::TransmitterBox() {
    auto* box = new QGroupBox(QStringLiteral("Transmitter"));
    auto* grid = new QGridLayout(box);
    int row = 0;
    for (const auto& [text, list] :
         {std::pair{"Transmitter Mode", m_mode}, std::pair{"Mounting", m_mounting},
          std::pair{"Action", m_action}, std::pair{"Display Language", m_language}}) {
        grid->addWidget(CfgPageLabel(text), row, 0);
        grid->addWidget(list, row, 1);
        ++row;
    }
    // The loop leaves row at 4 after its four lists, so the lock check box fills row 4 across both
    // columns and the password follows in row 5.
    grid->addWidget(m_lock, row, 0, 1, 2);
    ++row;
    grid->addWidget(m_passwordLabel, row, 0);
    grid->addWidget(m_password, row, 1);
    return box;
}

// Rows are fixed, and a hidden widget takes no room in the grid, so switching an alarm off closes
// up its space. Column 2 holds only the units of the two alarm levels.
QGroupBox* GlmxConfigPage::AlarmBox() {
    auto* box = new QGroupBox(QStringLiteral("Alarms"));
    auto* grid = new QGridLayout(box);
    grid->addWidget(m_failsafeOn, 0, 0);
    grid->addWidget(m_failsafe, 0, 1);
    grid->addWidget(m_lowAlarmOn, 1, 0);
    grid->addWidget(m_lowAlarm, 1, 1);
    grid->addWidget(m_lowUnits, 1, 2);
    grid->addWidget(m_highAlarmOn, 2, 0);
    grid->addWidget(m_highAlarm, 2, 1);
    grid->addWidget(m_highUnits, 2, 2);
    grid->addWidget(m_time1Label, 3, 0);
    grid->addWidget(m_time1, 3, 1);
    grid->addWidget(m_delayEnabled, 4, 0);
    grid->addWidget(m_time2Label, 5, 0);
    grid->addWidget(m_time2, 5, 1);
    grid->setColumnStretch(1, 1);
    return box;
}

// Sets m_controllerBox, null until now, and appends to m_controllerItems, so it must run exactly
// once and before ShowControls. The enable check box is left out of the items: it has to stay
// visible so that the user can switch the controller on again.
QGroupBox* GlmxConfigPage::ControllerBox() {
    m_controllerBox = new QGroupBox(QStringLiteral("Controller"));
    m_controllerBox->setObjectName(QStringLiteral("controllerGroup"));
    auto* grid = new QGridLayout(m_controllerBox);
    grid->addWidget(m_controllerEnable, 0, 0, 1, 3);
    int row = 1;
    for (const auto& [text, edit] :
         {std::pair{"Low Setpoint", m_lowSetpoint}, std::pair{"High Setpoint", m_highSetpoint},
          std::pair{"Initial Setpoint", m_initialSetpoint}}) {
        QLabel* label = CfgPageLabel(text);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        m_controllerItems.insert(m_controllerItems.end(), {label, edit});
        ++row;
    }
    QLabel* unitLabel = CfgPageLabel("Setpoint Units");
    grid->addWidget(unitLabel, row, 0);
    grid->addWidget(m_setpointUnit, row, 1);
    ++row;
    QLabel* rateLabel = CfgPageLabel("Controller Rate");
    QLabel* seconds = CfgPageLabel("seconds");
    grid->addWidget(rateLabel, row, 0);
    grid->addWidget(m_rate, row, 1);
    grid->addWidget(seconds, row, 2);
    // With the three setpoints and their labels this makes 6 + 5 = 11 widgets. A control added to
    // the group must be put in here too, or it stays visible when the controller is off.
    m_controllerItems.insert(m_controllerItems.end(),
                             {unitLabel, m_setpointUnit, rateLabel, m_rate, seconds});
    grid->setColumnStretch(1, 1);
    return m_controllerBox;
}

// Edits and lists share one handler, while each check box goes to a model handler of its own kind,
// because a click can also change which controls are shown.
void GlmxConfigPage::ConnectChanges() {
    const auto changed = [this] {
        if (!m_showing) {
            // Qt does not support an exception leaving a slot, so calls into the model go through
            // RunGuarded.
            kv::ui::RunGuarded("Configuration", [this] { m_model->OnChange(); });
        }
    };
    for (QLineEdit* edit : {m_rate, m_date, m_descriptor, m_assembly, m_initialSetpoint, m_lowAlarm,
                            m_lowSetpoint, m_message, m_password, m_polling, m_time1, m_time2,
                            m_tag, m_highAlarm, m_highSetpoint, m_failsafe}) {
        // textEdited is emitted for typing and not for setText, unlike textChanged, so filling the
        // page does not look like an edit.
        connect(edit, &QLineEdit::textEdited, this, changed);
    }
    for (QComboBox* list : {m_language, m_setpointUnit, m_action, m_mode, m_mounting}) {
        // activated follows the user's choice and not setCurrentIndex. It also comes when the same
        // entry is picked again, so OnChange does not prove that a value differs.
        connect(list, &QComboBox::activated, this, changed);
    }
    Check(m_controllerEnable, &GlmxConfigModel::OnControllerEnable);
    Check(m_failsafeOn, &GlmxConfigModel::OnFailsafe);
    Check(m_lock, &GlmxConfigModel::OnLock);
    Check(m_delayEnabled, &GlmxConfigModel::OnDelayEnabled);
    // Both alarm boxes share a handler, which therefore has to read both states instead of
    // assuming which one was clicked.
    Check(m_highAlarmOn, &GlmxConfigModel::OnAlarmCheck);
    Check(m_lowAlarmOn, &GlmxConfigModel::OnAlarmCheck);
}

// Ties a box to a model member function. clicked comes after the box has changed state, so the
// handler reads the new one, and setChecked does not emit it, so no m_showing test is needed.
void GlmxConfigPage::Check(QCheckBox* box, void (GlmxConfigModel::*handler)()) {
    connect(box, &QCheckBox::clicked, this, [this, handler] {
        kv::ui::RunGuarded("Configuration", [this, handler] { ((*m_model).*handler)(); });
    });
}

void GlmxConfigPage::OnInitDialog() {
    m_model->OnInitDialog();
}

void GlmxConfigPage::OnSetActive() {
    m_model->OnSetActive();
}

void GlmxConfigPage::OnApplyButton() {
    kv::ui::RunGuarded("Apply", [this] { m_model->OnApply(); });
}

// Reads everything that cannot be malformed, on a copy of the values passed in; the number fields
// pass through untouched. ReadChoices returns this as it is, and ReadValues adds the numbers to
// it.
GlmxConfigValues GlmxConfigPage::Choices(const GlmxConfigValues& values) const {
    GlmxConfigValues v = values;
    v.tag = m_tag->text().toStdString();
    v.descriptor = m_descriptor->text().toStdString();
    v.message = m_message->text().toStdString();
    v.date = m_date->text().toStdString();
    // A list with no selection has index -1, which becomes 0, the first entry. Otherwise the index
    // is the value itself: "2. Interface" gives mode 1.
    v.mode = std::max(m_mode->currentIndex(), 0);
    v.mounting = std::max(m_mounting->currentIndex(), 0);
    v.action = std::max(m_action->currentIndex(), 0);
    v.language = std::max(m_language->currentIndex(), 0);
    v.lock = m_lock->isChecked();
    v.failsafeOn = m_failsafeOn->isChecked();
    v.lowAlarmOn = m_lowAlarmOn->isChecked();
    v.highAlarmOn = m_highAlarmOn->isChecked();
    v.delayEnabled = m_delayEnabled->isChecked();
    v.controllerEnable = m_controllerEnable->isChecked();
    // isHidden tells whether the list itself was hidden by ShowControls; isVisible would also be
    // false whenever the whole page is out of sight, and the entry would then be lost. A hidden
    // unit or rate keeps the value passed in.
    if (!m_setpointUnit->isHidden()) {
        v.setpointUnit = m_setpointUnit->currentText().toStdString();
    }
    if (!m_rate->isHidden()) {
        v.rate = m_rate->text().toStdString();
    }
    return v;
}

// Cannot refuse, as no number is parsed: a half-typed number does not stand in the way here.
GlmxConfigValues GlmxConfigPage::ReadChoices(const GlmxConfigValues& values) {
    return Choices(values);
}

std::optional<GlmxConfigValues> GlmxConfigPage::ReadValues(const GlmxConfigValues& values,
                                                           bool report) {
    // The numbers are read into this local copy, so after a refusal the caller's values are
    // unchanged, even if some edits were already read.
    GlmxConfigValues v = Choices(values);
    // The pointer that is set picks the number's type: float first, then int, then 64-bit for the
    // assembly number. They point into v, so v must outlive the list.
    const std::vector<ak::NumberEdit> edits = {
        {m_failsafe, &v.failsafe},
        {m_lowAlarm, &v.lowAlarm},
        {m_highAlarm, &v.highAlarm},
        {m_time1, &v.time1},
        {m_time2, &v.time2},
        {m_lowSetpoint, &v.lowSetpoint},
        {m_highSetpoint, &v.highSetpoint},
        {m_initialSetpoint, &v.initialSetpoint},
        {m_password, nullptr, &v.password},
        {m_polling, nullptr, &v.pollingAddress},
        {m_assembly, nullptr, nullptr, &v.assembly},
    };
    const char* message = nullptr;
    if (QLineEdit* refused = ak::ReadNumberEdits(edits, message)) {
        // Without report the refusal is silent, and the empty result is the only sign of it.
        if (report) {
            ak::RefuseEntry(*refused, message, kProgramTitle);
        }
        return std::nullopt;
    }
    return v;
}

// Fills hidden controls as well, so they hold the right value once shown. setChecked does not run
// the click handlers, so visibility does not follow from this call; ShowControls has to set it.
void GlmxConfigPage::ShowValues(const GlmxConfigValues& v) {
    m_showing = true;
    m_tag->setText(CfgPageText(v.tag));
    m_descriptor->setText(CfgPageText(v.descriptor));
    m_message->setText(CfgPageText(v.message));
    m_date->setText(CfgPageText(v.date));
    m_assembly->setText(QString::number(v.assembly));
    m_polling->setText(QString::number(v.pollingAddress));
    // The value is the list index, one less than the number in the text: mounting 0 shows "1.
    // Left". The order of the texts in the constructor must therefore match the stored codes.
    m_mode->setCurrentIndex(v.mode);
    m_mounting->setCurrentIndex(v.mounting);
    m_action->setCurrentIndex(v.action);
    m_language->setCurrentIndex(v.language);
    m_lock->setChecked(v.lock);
    m_password->setText(QString::number(v.password));
    m_failsafeOn->setChecked(v.failsafeOn);
    m_failsafe->setText(ak::ConfigureFloatText(v.failsafe));
    m_lowAlarmOn->setChecked(v.lowAlarmOn);
    m_lowAlarm->setText(ak::ConfigureFloatText(v.lowAlarm));
    m_highAlarmOn->setChecked(v.highAlarmOn);
    m_highAlarm->setText(ak::ConfigureFloatText(v.highAlarm));
    m_time1->setText(ak::ConfigureFloatText(v.time1));
    m_delayEnabled->setChecked(v.delayEnabled);
    m_time2->setText(ak::ConfigureFloatText(v.time2));
    m_controllerEnable->setChecked(v.controllerEnable);
    m_lowSetpoint->setText(ak::ConfigureFloatText(v.lowSetpoint));
    m_highSetpoint->setText(ak::ConfigureFloatText(v.highSetpoint));
    m_initialSetpoint->setText(ak::ConfigureFloatText(v.initialSetpoint));
    // The unit is kept as text, not as an index, so it is selected by its name.
    GlmxSelectText(*m_setpointUnit, v.setpointUnit);
    m_rate->setText(CfgPageText(v.rate));
    m_showing = false;
}

// Replaces only the identification fields; the polling address and all other entries stay as they
// are on the page. The assembly number arrives here as text, not as the number ShowValues formats.
void GlmxConfigPage::ShowInfo(const GlmxTagData& info) {
    m_showing = true;
    m_tag->setText(CfgPageText(info.tag));
    m_descriptor->setText(CfgPageText(info.descriptor));
    m_message->setText(CfgPageText(info.message));
    m_date->setText(CfgPageText(info.date));
    m_assembly->setText(CfgPageText(info.assembly));
    m_showing = false;
}

// The failsafe and alarm check boxes have no flag and remain visible, so the user can bring their
// fields back. The delay's "Enabled" box instead comes and goes with Time 1.
void GlmxConfigPage::ShowControls(const GlmxConfigShown& shown) {
    m_time1Label->setVisible(shown.time1);
    m_time1->setVisible(shown.time1);
    m_delayEnabled->setVisible(shown.time1);
    m_time2Label->setVisible(shown.time2);
    m_time2->setVisible(shown.time2);
    m_failsafe->setVisible(shown.failsafe);
    m_lowAlarm->setVisible(shown.lowAlarm);
    m_lowUnits->setVisible(shown.lowAlarm);
    m_highAlarm->setVisible(shown.highAlarm);
    m_highUnits->setVisible(shown.highAlarm);
    m_password->setVisible(shown.password);
    m_passwordLabel->setVisible(shown.password);
    m_controllerBox->setVisible(shown.controllerGroup);
    // Each item has its own state beside that of the group: when the group is shown again, items
    // hidden here stay hidden.
    for (QWidget* item : m_controllerItems) {
        item->setVisible(shown.controllerItems);
    }
}

void GlmxConfigPage::ShowLevelUnits(const std::string& text) {
    m_lowUnits->setText(CfgPageText(text));
    m_highUnits->setText(CfgPageText(text));
}

void GlmxConfigPage::EnableControls(bool editing, bool pollingAddress) {
    // The element type is spelled out because the members are pointers to different widget
    // classes, from which no common type can be deduced.
    for (QWidget* control :
         std::initializer_list<QWidget*>{m_language,     m_mode,        m_mounting,
                                         m_action,       m_date,        m_tag,
                                         m_descriptor,   m_message,     m_assembly,
                                         m_failsafe,     m_rate,        m_controllerEnable,
                                         m_failsafeOn,   m_highAlarmOn, m_initialSetpoint,
                                         m_lock,         m_lowAlarmOn,  m_lowSetpoint,
                                         m_password,     m_time1,       m_time2,
                                         m_setpointUnit, m_highAlarm,   m_highSetpoint,
                                         m_lowAlarm,     m_delayEnabled}) {
        control->setEnabled(editing);
    }
    // Depends on its own argument alone, so the caller must pass false when editing is off. With
    // editing true and this false, the address stays locked while the other fields are open.
    m_polling->setEnabled(pollingAddress);
}

void GlmxConfigPage::EnableApply(bool enable) {
    ApplyButton()->setEnabled(enable);
}

// Goes through the sheet because the other pages show the same tag data. Does nothing when the
// page is not in a GlmxSheet.
void GlmxConfigPage::UpdateTagData() {
    if (auto* sheet = dynamic_cast<GlmxSheet*>(GetSheet())) {
        sheet->UpdateTagData();
    }
}

}  // namespace kv::glmx

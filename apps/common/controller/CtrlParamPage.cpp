/*
 * Builds the controls of the Controller Parameters page and carries their values to and from
 * CtrlParamFields, leaving the decisions to the model that the page owns. Button clicks and
 * OnInitDialog go to the model, which reaches the controls again through the private CtrlParamView
 * overrides. The ParamEdit index ties the edits to their labels, grid cells and parsing, so its
 * order matters throughout. BuildLayout runs in the constructor because those overrides use the
 * control pointers without null checks.
 */
#include "controller/CtrlParamPage.h"
#include "controller/ControllerPageWidgets.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "kv/platform/Notifier.h"
#include "ui/ExceptionBoundary.h"
#include "ui/LabelControl.h"

namespace kv::appkit {

namespace {

// Indexes m_edits and kParamEditSpecs, so the three must keep one order. The order also carries
// meaning: kEditTd to kEditHighAlarm are the edits parsed as numbers, those up to kEditBeta as
// integers, and the first seven fill the left half of the grid.
enum ParamEdit : std::size_t {
    kEditP, kEditI, kEditTd, kEditKd, kEditBeta, kEditRatioGain, kEditRatioBias, kEditLowLimit,
    kEditHighLimit, kEditLowAlarm, kEditHighAlarm, kEditResetBias, kEditRateLimit, kEditDeadZone
};

struct ParamEditSpec {
    const char* name;
    const char* label;
};
constexpr std::array<ParamEditSpec, 14> kParamEditSpecs{{
    {"pGain", "Proportional Gain (%)"},     {"integralTime", "Integral Time (s)"},
    {"derivativeTime", "Derivative Time (ms)"}, {"derivativeGain", "Derivative Gain"},
    {"beta", "Beta (non_linear)"},          {"ratioGain", "Ratio Gain"},
    {"ratioBias", "Ratio Bias"},            {"spLowLimit", "Set Point Low Limit"},
    {"spHighLimit", "Set Point High Limit"}, {"lowAlarm", "Low Alarm Limit"},
    {"highAlarm", "High Alarm Limit"},      {"resetBias", "Manual Reset Bias (%)"},
    {"rateLimit", "Output Rate Limit (%/s)"}, {"deadZone", "Controller Dead Zone (%)"},
}};
// The edits the units labels stand beside: Ratio Bias, the alarm limits, the setpoint limits.
constexpr std::array<std::size_t, 5> kParamUnitsEdits{kEditRatioBias, kEditLowAlarm, kEditHighAlarm,
                                                 kEditHighLimit, kEditLowLimit};
constexpr std::array<const char*, 5> kParamIdentityLabels{"Tag Name", "Descriptor", "Message", "Date",
                                                     "Assembly Number"};
constexpr int kParamUnitsWidth = 48;
constexpr char kParamNotANumber[] = "Please enter a number.";

// Decodes UTF-8, the encoding toStdString() produces in ControlsToFields, so text passes between
// fields and edits unchanged.
QString ParamQText(const std::string& text) {
    return QString::fromStdString(text);
}

// A titled pair of radio buttons in `grid`'s cell (1, `column`).
QButtonGroup* AddParamRadioPair(QWidget* owner, QGridLayout* grid, int column, const char* title,
                                const char* first, const char* second, const char* name) {
    auto* box = new QGroupBox(QString::fromLatin1(title), owner);
    auto* layout = new QHBoxLayout(box);
    // A button group is no widget and takes no part in the layout; it gives the pair its ids and
    // belongs to `owner`.
    auto* group = new QButtonGroup(owner);
    group->setObjectName(QString::fromLatin1(name));
    // The ids are the values stored in CtrlParamFields: `first` is 0 and `second` is 1, so for the
    // action pair Direct is 0 and Reverse is 1. Swapping the texts would swap the meaning of the
    // stored value.
    int id = 0;
    for (const char* text : {first, second}) {
        auto* radio = new QRadioButton(QString::fromLatin1(text), box);
        radio->setObjectName(QString::fromLatin1(name) + QString::number(id));
        layout->addWidget(radio);
        group->addButton(radio, id++);
    }
    grid->addWidget(box, 1, column);
    return group;
}

}  // namespace

// The cast is made here because CtrlParamView is a private base, and make_unique could not do the
// conversion itself. The model is built before the controls exist, so its constructor must not
// call the view.
CtrlParamPage::CtrlParamPage(ControllerDevice& device, ControllerPageHooks hooks,
                             CtrlParamOptions options, QWidget* parent)
    : kv::ui::PropertyPage(QStringLiteral("Controller Parameters"), parent),
      m_hooks(std::move(hooks)),
      m_model(std::make_unique<CtrlParamModel>(device, static_cast<CtrlParamView&>(*this), options)) {
    setObjectName(QStringLiteral("CtrlParamPage"));
    BuildLayout();
}

CtrlParamPage::~CtrlParamPage() = default;

// Takes two grid columns, the label in `column` and the edit beside it; the next column stays free
// for a units label. Adding them to the grid makes the group box that holds it their parent.
QLineEdit* CtrlParamPage::AddEdit(QGridLayout* grid, const char* name, const QString& label,
                                  int row, int column) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(name));
    grid->addWidget(new QLabel(label, this), row, column);
    grid->addWidget(edit, row, column + 1);
    return edit;
}

void CtrlParamPage::BuildLayout() {
    auto* top = new QVBoxLayout(this);
    top->addWidget(AddControllerIdentity(*this, kParamIdentityLabels, m_identity));

    auto* values = new QGroupBox(QStringLiteral("Controller Parameters"), this);
    values->setObjectName(QStringLiteral("values"));
    auto* grid = new QGridLayout(values);
    top->addWidget(values);
    // Seven rows in two halves: edit 9, the low alarm limit, gets row 9 % 7 = 2 and column 3, so
    // its label is in column 3 and its edit in column 4.
    for (std::size_t i = 0; i < m_edits.size(); ++i) {
        const int row = static_cast<int>(i % 7);
        const int column = i < 7 ? 0 : 3;
        m_edits[i] = AddEdit(grid, kParamEditSpecs[i].name, QString::fromLatin1(kParamEditSpecs[i].label), row,
                             column);
    }
    // Room for the units names beside the edits.
    grid->setColumnMinimumWidth(2, kParamUnitsWidth);
    grid->setColumnMinimumWidth(5, kParamUnitsWidth);
    for (std::size_t i = 0; i < m_units.size(); ++i) {
        m_units[i] = new QLabel(values);
        m_units[i]->setObjectName(QStringLiteral("units%1").arg(i));
        // Finds the cell beside the edit by the same row and half rule as above. Label 0 belongs
        // to Ratio Bias, edit 6, and lands in row 6, column 2; label 4 belongs to the low setpoint
        // limit, edit 7, and lands in row 0, column 5.
        const std::size_t edit = kParamUnitsEdits[i];
        grid->addWidget(m_units[i], static_cast<int>(edit % 7), edit < 7 ? 2 : 5);
    }
    auto* flags = new QGroupBox(QStringLiteral("Controller Flags"), this);
    auto* flagGrid = new QGridLayout(flags);
    // The two check boxes above the three radio pairs side by side: the page keeps its height
    // within the sheet's page area.
    m_derivativeSource =
        AddParamRadioPair(this, flagGrid, 0, "Derivative Source", "PV", "Error", "derivativeSource");
    m_alarmType = AddParamRadioPair(this, flagGrid, 1, "Alarm Type", "Absolute", "Deviation", "alarmType");
    m_action = AddParamRadioPair(this, flagGrid, 2, "Action", "Direct", "Reverse", "action");
    m_ratio = new QCheckBox(QStringLiteral("Ratio Control"), flags);
    m_ratio->setObjectName(QStringLiteral("ratioControl"));
    m_tracking = new QCheckBox(QStringLiteral("Setpoint Tracking"), flags);
    m_tracking->setObjectName(QStringLiteral("tracking"));
    m_freeze = new QCheckBox(QStringLiteral("Freeze on Bad Value"), flags);
    m_freeze->setObjectName(QStringLiteral("freeze"));
    // Hidden and in no layout, but still needed: FieldsToControls stores the freeze flag in it and
    // ControlsToFields reads it back, so the flag survives a pass through the page.
    m_freeze->hide();
    flagGrid->addWidget(m_ratio, 0, 0);
    flagGrid->addWidget(m_tracking, 0, 1);
    top->addWidget(flags);

    auto* buttons = new QHBoxLayout;
    m_applyPid = new QPushButton(QStringLiteral("Apply PID"), this);
    m_applyPid->setObjectName(QStringLiteral("applyPid"));
    m_apply = new QPushButton(QStringLiteral("Apply"), this);
    m_apply->setObjectName(QStringLiteral("apply"));
    buttons->addStretch();
    buttons->addWidget(m_applyPid);
    buttons->addWidget(m_apply);
    top->addLayout(buttons);
    top->addStretch();
    // Both handlers are wrapped because Qt does not support exceptions leaving a slot.
    connect(m_apply, &QPushButton::clicked, this,
            kv::ui::Guarded("Apply", [this] { m_model->OnApply(); }));
    connect(m_applyPid, &QPushButton::clicked, this,
            kv::ui::Guarded("Apply PID", [this] { m_model->OnApplyPID(); }));
}

void CtrlParamPage::OnInitDialog() {
    // The flag is read at this moment, so SetStartAborted must be called before the page is
    // initialised.
    kv::ui::RunGuarded("Controller Parameters", [this] { m_model->OnInitDialog(m_startAborted); });
}

void CtrlParamPage::OnHelp() {
    if (m_hooks.help) {
        m_hooks.help(m_model->Options().helpTopic);
    }
}

void CtrlParamPage::BuildToolsMenu(QMenu& tools) {
    // Without a trendDetached hook the trend counts as attached.
    const bool detached = m_hooks.trendDetached && m_hooks.trendDetached();
    // The help command is handled by the page and other ids go to the sheet, or nowhere if that
    // hook is unset. With the default options, 32837 opens help topic 31. The handler captures the
    // page, which must therefore outlive the menu.
    AddControllerMenuItems(tools, m_model->MenuItems(detached), [this](int id) {
        if (id == m_model->Options().helpCommand) {
            OnHelp();
        } else if (m_hooks.sheetCommand) {
            m_hooks.sheetCommand(id);
        }
    });
}

void CtrlParamPage::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::RightButton) {
        PropertyPage::mouseReleaseEvent(event);
        return;
    }
    ShowControllerPopup(*this, *event, [this](QMenu& menu) { BuildToolsMenu(menu); });
}

// Works in two passes: the nine numeric edits are parsed first and `fields` is written only when
// all of them passed, so a false return leaves it untouched. The units are not written, as their
// labels are display only.
bool CtrlParamPage::ControlsToFields(CtrlParamFields& fields) {
    // The integer and real edits must hold numbers; the text members are read as they are.
    std::array<double, 14> numbers{};
    for (std::size_t i = kEditTd; i <= kEditHighAlarm; ++i) {
        bool ok = false;
        const QString text = m_edits[i]->text().trimmed();
        // Integer edits refuse a fraction, so "2.5" fails in Beta but passes in Ratio Gain; an
        // empty edit fails in both kinds. These conversions expect a decimal point whatever the
        // user's locale, which matches what QString::number writes in FieldsToControls.
        numbers[i] = i <= kEditBeta ? text.toInt(&ok) : text.toFloat(&ok);
        if (!ok) {
            // Stops at the first bad edit, so the user sees one box and then finds the focus where
            // the correction is needed.
            kv::platform::GetNotifier().MessageBox(kParamNotANumber, "", MB_OK);
            m_edits[i]->setFocus();
            return false;
        }
    }
    fields.pText = m_edits[kEditP]->text().toStdString();
    fields.iText = m_edits[kEditI]->text().toStdString();
    fields.derivativeTime = static_cast<int>(numbers[kEditTd]);
    fields.derivativeGain = static_cast<int>(numbers[kEditKd]);
    fields.beta = static_cast<int>(numbers[kEditBeta]);
    fields.ratioGain = static_cast<float>(numbers[kEditRatioGain]);
    fields.ratioBias = static_cast<float>(numbers[kEditRatioBias]);
    fields.spLowLimit = static_cast<float>(numbers[kEditLowLimit]);
    fields.spHighLimit = static_cast<float>(numbers[kEditHighLimit]);
    fields.lowAlarm = static_cast<float>(numbers[kEditLowAlarm]);
    fields.highAlarm = static_cast<float>(numbers[kEditHighAlarm]);
    fields.resetBiasText = m_edits[kEditResetBias]->text().toStdString();
    fields.rateLimitText = m_edits[kEditRateLimit]->text().toStdString();
    fields.deadZoneText = m_edits[kEditDeadZone]->text().toStdString();
    // checkedId() is -1 while no button of a group is checked. The comparisons turn that into 0, 0
    // and 1 for the three groups, the same values as the defaults in CtrlParamFields.
    fields.derivativeSource = m_derivativeSource->checkedId() == 1 ? 1 : 0;
    fields.alarmType = m_alarmType->checkedId() == 1 ? 1 : 0;
    fields.action = m_action->checkedId() == 0 ? 0 : 1;
    fields.ratioControl = m_ratio->isChecked();
    fields.tracking = m_tracking->isChecked();
    fields.freeze = m_freeze->isChecked();
    return true;
}

void CtrlParamPage::FieldsToControls(const CtrlParamFields& fields) {
    m_edits[kEditP]->setText(ParamQText(fields.pText));
    m_edits[kEditI]->setText(ParamQText(fields.iText));
    m_edits[kEditTd]->setText(QString::number(fields.derivativeTime));
    m_edits[kEditKd]->setText(QString::number(fields.derivativeGain));
    m_edits[kEditBeta]->setText(QString::number(fields.beta));
    const std::array<std::pair<std::size_t, float>, 6> reals{{
        {kEditRatioGain, fields.ratioGain}, {kEditRatioBias, fields.ratioBias},
        {kEditLowLimit, fields.spLowLimit}, {kEditHighLimit, fields.spHighLimit},
        {kEditLowAlarm, fields.lowAlarm}, {kEditHighAlarm, fields.highAlarm}}};
    for (const auto& [edit, value] : reals) {
        // Seven significant digits hide the noise of widening a float: 0.1F shows as 0.1, not as
        // 0.1000000015. The limit 999999 still shows in full, without an exponent.
        m_edits[edit]->setText(QString::number(static_cast<double>(value), 'g', 7));
    }
    m_edits[kEditResetBias]->setText(ParamQText(fields.resetBiasText));
    m_edits[kEditRateLimit]->setText(ParamQText(fields.rateLimitText));
    m_edits[kEditDeadZone]->setText(ParamQText(fields.deadZoneText));
    // The three values must be 0 or 1, the ids given in AddParamRadioPair; button() returns null
    // for another id.
    m_derivativeSource->button(fields.derivativeSource)->setChecked(true);
    m_alarmType->button(fields.alarmType)->setChecked(true);
    m_action->button(fields.action)->setChecked(true);
    m_ratio->setChecked(fields.ratioControl);
    m_tracking->setChecked(fields.tracking);
    m_freeze->setChecked(fields.freeze);
    for (std::size_t i = 0; i < m_units.size(); ++i) {
        m_units[i]->setText(ParamQText(fields.units[i]));
    }
}

void CtrlParamPage::ShowIdentity(const ControllerIdentity& identity) {
    ShowControllerIdentity(m_identity, identity);
}

// Leaves the two Apply buttons and the hidden freeze box as they are.
void CtrlParamPage::EnableEditing(bool editable) {
    for (QLineEdit* edit : m_edits) {
        edit->setEnabled(editable);
    }
    for (QButtonGroup* group : {m_derivativeSource, m_alarmType, m_action}) {
        for (QAbstractButton* button : group->buttons()) {
            button->setEnabled(editable);
        }
    }
    m_ratio->setEnabled(editable);
    m_tracking->setEnabled(editable);
}

void CtrlParamPage::SetWaitCursor(bool on) {
    if (on) {
        // Calls do not nest: a second `true` replaces the held cursor object, and a single `false`
        // then releases it. Releasing when none is held does nothing.
        m_waitCursor.emplace();
    } else {
        m_waitCursor.reset();
    }
}

}  // namespace kv::appkit

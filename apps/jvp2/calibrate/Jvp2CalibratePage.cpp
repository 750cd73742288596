/*
 * Builds the Qt widgets of the Calibrate page and is the view through which the model reads and
 * fills them. Edits, direction radios and the field table share one numbering, so a field's enum
 * value finds its edit, its object name and its text member. A changed entry goes to the model's
 * modified state, while button clicks and menu ids go to the command object, which asks the user
 * through the dialog functions supplied here. The model answers through the view methods at the
 * end, which set texts, visibility and enabling and take no decisions of their own.
 */
#include "calibrate/Jvp2CalibratePage.h"

#include <QButtonGroup>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "dialogs/CHotSwapDlg.h"
#include "dialogs/CInputValueDlg.h"
#include "positioner/MonitorPageParts.h"
#include "sheet/MainSheet.h"
#include "trend/TrendGlobals.h"
#include "ui/ExceptionBoundary.h"

namespace kv::jvp2 {

namespace {

constexpr char kWhere[] = "Calibrate";

// The edit starts without a parent; it gets one when the form or grid it is placed in belongs to a
// widget, so each edit made here has to end up in a box.
QLineEdit* CalEdit(const char* name, bool readOnly) {
    auto* edit = new QLineEdit();
    edit->setReadOnly(readOnly);
    edit->setObjectName(QString::fromUtf8(name));
    return edit;
}

QString CalText(const std::string& text) {
    return QString::fromStdString(text);
}

// The edits of Jvp2TuningTexts in Jvp2CalibrateField order, with their object names.
struct FieldText {
    const char* name;
    // A pointer to member, so that reading and filling the edits can be one loop over the table
    // instead of a line per field.
    std::string Jvp2TuningTexts::*text;
};
// The row number is used as the index into m_fields: DeadZone is enum value 4, so its edit is
// m_fields[4] and takes its name and text from the fifth row. A new field needs the same position
// in the enum and here, and the table must have at least as many rows as m_fields has edits.
constexpr FieldText kFieldTexts[] = {
    {"p", &Jvp2TuningTexts::p},
    {"i", &Jvp2TuningTexts::i},
    {"d", &Jvp2TuningTexts::d},
    {"padj", &Jvp2TuningTexts::padj},
    {"deadZone", &Jvp2TuningTexts::deadZone},
    {"beta", &Jvp2TuningTexts::beta},
    {"positionCompensation", &Jvp2TuningTexts::positionCompensation},
    {"damping", &Jvp2TuningTexts::damping},
    {"lowSignal", &Jvp2TuningTexts::lowSignal},
    {"highSignal", &Jvp2TuningTexts::highSignal},
    {"openStopAdjustment", &Jvp2TuningTexts::openStop},
};
// The position is the direction number stored in Jvp2TuningTexts, so "Closed" stands for 2.
// Reordering the texts would change the meaning of the stored number.
constexpr const char* kDirectionTexts[] = {"Both Directions", "Open", "Closed"};

}  // namespace

// The model receives the page as its view before the edits and radios exist, as those are made in
// the body. The model's constructor therefore must not call back into the view.
Jvp2CalibratePage::Jvp2CalibratePage(QWidget* parent)
    : kv::appkit::CalibratePageFrame(kv::appkit::ContextMenuPlace::AtClick, parent),
      m_model(std::make_unique<Jvp2CalibrateModel>(*this)),
      m_tag(CalEdit("tag", true)),
      m_descriptor(CalEdit("descriptor", true)),
      m_message(CalEdit("message", true)),
      m_date(CalEdit("date", true)),
      m_assembly(CalEdit("assemblyNumber", true)),
      m_lowLabel(kv::appkit::NamedLabel("lowSignalLabel")),
      m_highLabel(kv::appkit::NamedLabel("highSignalLabel")),
      m_signal(kv::appkit::NamedLabel("currentSignal")),
      m_pressure(kv::appkit::NamedLabel("currentPressure")),
      m_pressureLabel(new QLabel(QStringLiteral("Current Pressure"))),
      m_unit(kv::appkit::NamedLabel("pressureUnit")),
      m_apply(kv::appkit::NamedButton("Apply", "applyButton")),
      m_calibSignal(kv::appkit::NamedButton("Calib. Signal", "calibSignalButton")),
      m_calibPressure(kv::appkit::NamedButton("Calib. Pressure", "calibPressureButton")) {
    setObjectName(QStringLiteral("calibratePage"));
    m_commands = std::make_unique<Jvp2CalibrateCommands>(*m_model, Dialogs());
    SetHooks({m_model.get(), [this] { m_model->OnInitDialog(); },
              [this](QMenu& menu) { BuildToolsMenu(menu); }});
    for (std::size_t n = 0; n < m_fields.size(); ++n) {
        m_fields[n] = CalEdit(kFieldTexts[n].name, false);
        // textChanged also fires for setText, so texts loaded by the model mark the page modified
        // just as typing does.
        connect(m_fields[n], &QLineEdit::textChanged, this, [this] { m_model->OnEntryChanged(); });
    }
    // The group makes the radios exclusive and gives each its index as id.
    auto* group = new QButtonGroup(this);
    for (std::size_t n = 0; n < m_directions.size(); ++n) {
        m_directions[n] = new QRadioButton(QString::fromUtf8(kDirectionTexts[n]));
        m_directions[n]->setObjectName(QStringLiteral("direction%1").arg(n));
        group->addButton(m_directions[n], static_cast<int>(n));
    }
    // Unlike textChanged, idClicked comes only from a user's click. A direction checked by
    // ShowTexts does not reach OnEntryChanged.
    connect(group, &QButtonGroup::idClicked, this, [this] { m_model->OnEntryChanged(); });
    const std::pair<QPushButton*, void (Jvp2CalibrateCommands::*)()> buttons[] = {
        {m_apply, &Jvp2CalibrateCommands::OnApply},
        {m_calibSignal, &Jvp2CalibrateCommands::OnCalibSignal},
        {m_calibPressure, &Jvp2CalibrateCommands::OnCalibPressure}};
    for (const auto& [button, handler] : buttons) {
        // The handler is copied into the lambda because the table is a local array that is gone by
        // the first click. The raw pointer is fetched because unique_ptr has no ->* operator.
        connect(button, &QPushButton::clicked, this,
                kv::ui::Guarded(kWhere, [this, h = handler] { (m_commands.get()->*h)(); }));
    }
    // The boxes are built last: they place the edits and radios by pointer, so the loops above
    // must have filled both arrays.
    auto* top = new QHBoxLayout();
    top->addWidget(IdentityBox(), 1);
    top->addWidget(TuningBox(), 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(SignalBox());
    layout->addStretch(1);
}

Jvp2CalibratePage::~Jvp2CalibratePage() = default;

QWidget* Jvp2CalibratePage::IdentityBox() {
    auto* box = new QGroupBox(QStringLiteral("Device"));
    auto* form = new QFormLayout(box);
    form->addRow(QStringLiteral("Tag"), m_tag);
    kv::appkit::AddDeviceTextRows(*form, m_descriptor, m_message, m_date, m_assembly);
    return box;
}

QWidget* Jvp2CalibratePage::TuningBox() {
    using F = Jvp2CalibrateField;
    auto* box = new QGroupBox(QStringLiteral("Tuning"));
    auto* form = new QFormLayout();
    const std::pair<const char*, F> rows[] = {{"P (%)", F::P},
                                              {"I (1/10 s)", F::I},
                                              {"D (ms)", F::D},
                                              {"Padj (%)", F::Padj},
                                              {"Dead Zone (%)", F::DeadZone},
                                              {"Beta", F::Beta},
                                              {"Position Compensation Coefficient",
                                               F::PositionCompensation},
                                              {"Damping Coefficient", F::Damping}};
    for (const auto& [text, field] : rows) {
        form->addRow(QString::fromUtf8(text), FieldEdit(field));
    }
    // The radios sit in a widget of their own so that ShowDirections can hide them with one call.
    m_directionBox = new QWidget();
    auto* directions = new QHBoxLayout(m_directionBox);
    directions->setContentsMargins(0, 0, 0, 0);
    for (QRadioButton* radio : m_directions) {
        directions->addWidget(radio);
    }
    form->addRow(QString(), m_directionBox);
    kv::appkit::SetFormWithButton(box, form, m_apply);
    return box;
}

QWidget* Jvp2CalibratePage::SignalBox() {
    using F = Jvp2CalibrateField;
    auto* box = new QGroupBox(QStringLiteral("Input Signal and Stops"));
    auto* grid = new QGridLayout(box);
    // For captions that stay as they are. The pressure caption is a member instead, since
    // ShowPressureControls has to hide it with its value.
    const auto label = [](const char* text) { return new QLabel(QString::fromUtf8(text)); };
    // Name, the end's label (low and high signal), value, unit, button.
    const std::array<std::array<QWidget*, 5>, 5> rows{{
        {label("Low Signal"), m_lowLabel, FieldEdit(F::LowSignal), label("(mA)"), nullptr},
        {label("High Signal"), m_highLabel, FieldEdit(F::HighSignal), label("(mA)"), nullptr},
        {label("Open Stop Adjustment"), nullptr, FieldEdit(F::OpenStop), label("(%)"), nullptr},
        {label("Current Signal"), nullptr, m_signal, label("mA"), m_calibSignal},
        {m_pressureLabel, nullptr, m_pressure, m_unit, m_calibPressure},
    }};
    kv::appkit::FillGrid(grid, rows);
    // Column 2 holds the edits and readings, so spare width goes to them and not to the captions
    // or units.
    grid->setColumnStretch(2, 1);
    return box;
}

QLineEdit* Jvp2CalibratePage::FieldEdit(Jvp2CalibrateField field) const {
    return m_fields[static_cast<std::size_t>(field)];
}

Jvp2CalibrateDialogs Jvp2CalibratePage::Dialogs() {
    Jvp2CalibrateDialogs d;
    // A cancelled dialog gives no value rather than the preset, so the caller can tell it from an
    // unchanged entry: with a preset of 50, OK returns 50 and Cancel returns nullopt.
    d.inputValue = [this](const std::string& caption, float preset) -> std::optional<float> {
        CInputValueDlg dialog(this);
        dialog.m_Prompt = caption;
        dialog.m_ValueType = CInputValueDlg::kFloatType;
        dialog.m_FloatValue = preset;
        if (dialog.DoModal() != IDOK) {
            return std::nullopt;
        }
        return dialog.m_FloatValue;
    };
    // The prompts have no parent window, as the procedure's own.
    d.prompt = [](const std::string& message) {
        return kv::appkit::AskManualFindStops(nullptr, message);
    };
    // An empty result means the question was given up; otherwise the point's value and its high
    // flag are passed on in the commands' own type.
    d.sensorEntry = [this](const std::string& label,
                           const std::string& units) -> std::optional<SensorCalibrationEntry> {
        const std::optional<kv::appkit::SensorPoint> point =
            kv::appkit::AskSensorPoint(this, label, units);
        return point ? std::optional(SensorCalibrationEntry{point->value, point->high})
                     : std::nullopt;
    };
    d.hotSwap = []() -> std::optional<kv::appkit::HotSwapValues> {
        kv::appkit::CHotSwapDlg dialog(nullptr, kv::appkit::HotSwapLayout::Range);
        if (dialog.DoModal() != IDOK) {
            return std::nullopt;
        }
        return dialog.Model().Values();
    };
    d.waitCursor = WaitCursor();
    return d;
}

// The command object is asked first, and a true result ends the matter. What it declines is tried
// as one of the two commands that need the sheet, detaching the trend and help; other ids are
// ignored.
void Jvp2CalibratePage::OnCommand(int id) {
    kv::ui::RunGuarded(kWhere, [&] {
        if (m_commands->OnCommand(id)) {
            return;
        }
        // The cast gives null when the page does not sit in a MainSheet, and the command is then
        // dropped without a message.
        auto* sheet = qobject_cast<kv::appkit::MainSheet*>(GetSheet());
        if (sheet == nullptr) {
            return;
        }
        if (id == kCalDetachTrend) {
            sheet->DetachTrend();
        } else if (id == kCalHelp) {
            sheet->ShowSheetHelp();
        }
    });
}

// Whether the trend is detached is looked up anew at each call, so the items match the state at
// that moment. A chosen item comes back through OnCommand.
void Jvp2CalibratePage::BuildToolsMenu(QMenu& menu) {
    kv::appkit::FillMonitorMenu(menu, m_model->MenuItems(kv::appkit::DetachedTrend() != nullptr),
                                [this](int id) { OnCommand(id); });
}

// Returns the raw texts, numbers or not; parsing them is left to the model. If no radio is
// checked, the direction keeps the struct's default, kDampingBoth.
Jvp2TuningTexts Jvp2CalibratePage::Texts() {
    Jvp2TuningTexts texts;
    for (std::size_t n = 0; n < m_fields.size(); ++n) {
        texts.*kFieldTexts[n].text = m_fields[n]->text().toStdString();
    }
    for (std::size_t n = 0; n < m_directions.size(); ++n) {
        if (m_directions[n]->isChecked()) {
            texts.direction = static_cast<int>(n);
        }
    }
    return texts;
}

void Jvp2CalibratePage::ShowTexts(const Jvp2TuningTexts& texts) {
    for (std::size_t n = 0; n < m_fields.size(); ++n) {
        const QString text = CalText(texts.*kFieldTexts[n].text);
        // Equal texts are skipped because setText would clear the selection and undo history and
        // move the cursor to the end, even in an edit the user is working in.
        if (m_fields[n]->text() != text) {
            m_fields[n]->setText(text);
        }
    }
    // The cast to an unsigned type lets one comparison reject both ends: -1 becomes a huge number
    // and fails the test just as 3 would with three radios. The checked radio then stays as it
    // was.
    const auto direction = static_cast<std::size_t>(texts.direction);
    if (direction < m_directions.size()) {
        m_directions[direction]->setChecked(true);
    }
}

void Jvp2CalibratePage::FocusField(Jvp2CalibrateField field) {
    QLineEdit* edit = FieldEdit(field);
    edit->setFocus();
    edit->selectAll();
}

void Jvp2CalibratePage::ShowInfo(const Jvp2CalibrateInfo& info) {
    m_tag->setText(CalText(info.tag));
    m_descriptor->setText(CalText(info.descriptor));
    m_message->setText(CalText(info.message));
    m_date->setText(CalText(info.date));
    m_assembly->setText(CalText(info.assembly));
}

void Jvp2CalibratePage::EnableControls(const Jvp2CalibrateEnabling& enabling) {
    using F = Jvp2CalibrateField;
    for (std::size_t n = 0; n < m_fields.size(); ++n) {
        const auto field = static_cast<F>(n);
        // The two signal edits follow their own flag. Open stop shares their box on the page but
        // is enabled with the tuning edits.
        const bool range = field == F::LowSignal || field == F::HighSignal;
        m_fields[n]->setEnabled(range ? enabling.signalRange : enabling.tuning);
    }
    for (QRadioButton* radio : m_directions) {
        radio->setEnabled(enabling.tuning);
    }
    m_apply->setEnabled(enabling.apply);
    m_calibSignal->setEnabled(enabling.calibrationButtons);
    m_calibPressure->setEnabled(enabling.calibrationButtons);
}

// Switches Apply alone, so a change of the modified state leaves the other controls' enabling
// untouched.
void Jvp2CalibratePage::EnableApply(bool enable) {
    m_apply->setEnabled(enable);
}

void Jvp2CalibratePage::ShowSignal(const std::string& text) {
    m_signal->setText(CalText(text));
}

void Jvp2CalibratePage::ShowPressure(const std::string& text) {
    m_pressure->setText(CalText(text));
}

void Jvp2CalibratePage::ShowPressureControls(bool shown) {
    // The list type is spelled out because labels and a button in plain braces would not deduce to
    // one type.
    for (QWidget* widget :
         std::initializer_list<QWidget*>{m_pressure, m_pressureLabel, m_unit, m_calibPressure}) {
        widget->setVisible(shown);
    }
}

void Jvp2CalibratePage::SetPressureUnit(const std::string& unit) {
    m_unit->setText(CalText(unit));
}

void Jvp2CalibratePage::ShowDirections(bool shown) {
    m_directionBox->setVisible(shown);
}

void Jvp2CalibratePage::SetSignalLabels(const std::string& low, const std::string& high) {
    // Both ends take the wider text's room, so the column never cuts either.
    const QFontMetrics metrics = m_lowLabel->fontMetrics();
    // Computed from the two texts of each call, so the column can also shrink again. Texts 40 and
    // 55 pixels wide give both labels a minimum of 55.
    const int width =
        std::max(metrics.horizontalAdvance(CalText(low)), metrics.horizontalAdvance(CalText(high)));
    for (const auto& [label, text] : {std::pair{m_lowLabel, low}, std::pair{m_highLabel, high}}) {
        label->setText(CalText(text));
        label->setMinimumWidth(width);
    }
}

void Jvp2CalibratePage::SetTimer(int id, std::chrono::milliseconds period) {
    // The base class is named because the plain name would call this override again without end;
    // KillTimer does the same.
    kv::ui::PropertyPage::SetTimer(id, period);
}

void Jvp2CalibratePage::KillTimer(int id) {
    kv::ui::PropertyPage::KillTimer(id);
}

}  // namespace kv::jvp2

/*
 * Builds the Calibrate page's widgets and serves as the view that Jvp1CalibrateModel drives. Text
 * changes go to the model, while button clicks and menu commands go to Jvp1CalibrateCommands,
 * which works on the same model. The model answers through the view methods, which only set texts,
 * visibility and enabled states and decide nothing themselves. The edits live in m_fields in the
 * order of Jvp1CalField, so texts pass between page and model by index. The constructor needs its
 * order: the model before the commands, and the edits before the boxes that lay them out.
 */
#include "calibrate/Jvp1CalibratePage.h"

#include <QFontMetrics>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "positioner/MonitorPageParts.h"
#include "startup/Jvp1Globals.h"
#include "ui/ExceptionBoundary.h"

namespace kv::jvp {

namespace jvp1_calibrate_page {

// Names this page to the exception guards around its handlers.
constexpr char kWhere[] = "Calibrate";

// The edits in Jvp1CalField order: object name and the label of the template.
struct FieldName {
    const char* name;
    const char* label;
};
// Row n belongs to the enumerator with value n, so both must be changed together. A missing row
// would still compile and leave null pointers at the end of the table.
constexpr FieldName kFieldNames[kCalFieldCount] = {
    {"lowSignal", "Low Signal (mA)"},
    {"highSignal", "High Signal (mA)"},
    {"openStopAdjustment", "Open Stop Adjustment"},
    {"highPressure", "High Pressure"},
    {"p", "P (%)"},
    {"i", "I (1/10 s)"},
    {"d", "D (ms)"},
    {"padj", "Padj (%)"},
    {"deadZone", "Dead Zone (%)"},
    {"beta", "Beta"},
    {"positionCompensation", "Position Compensation Coefficient"},
    {"damping", "Damping Coefficient"},
    {"lowPV", "Low PV"},
    {"highPV", "High PV"},
    {"lowRemoteSP", "Low Remote SP"},
    {"highRemoteSP", "High Remote SP"},
};

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

QString LabelOf(Jvp1CalField field) {
    return QString::fromUtf8(kFieldNames[static_cast<std::size_t>(field)].label);
}

}  // namespace jvp1_calibrate_page

namespace cp = jvp1_calibrate_page;

// The model receives the page while it is still being built, which works because the model's
// constructor only stores the reference. m_links must be initialised before m_model, which takes
// its links from there.
Jvp1CalibratePage::Jvp1CalibratePage(Jvp1CalibratePageLinks links, QWidget* parent)
    : kv::appkit::CalibratePageFrame(kv::appkit::ContextMenuPlace::EndingAtClick, parent),
      m_links(std::move(links)),
      m_model(std::make_unique<Jvp1CalibrateModel>(*this, m_links.model)),
      m_lowLabel(kv::appkit::NamedLabel("lowSignalEnd")),
      m_highLabel(kv::appkit::NamedLabel("highSignalEnd")),
      m_signal(kv::appkit::MonitorReadOut("primaryInputSignal")),
      m_secondSignal(kv::appkit::MonitorReadOut("secondInputSignal")),
      m_secondSignalLabel(new QLabel(QStringLiteral("2nd Input Signal"))),
      m_secondSignalUnit(new QLabel(QStringLiteral("mA"))),
      m_pressure(kv::appkit::MonitorReadOut("pressure")),
      m_apply(kv::appkit::NamedButton("Apply", "applyButton")),
      m_calibSignal(kv::appkit::NamedButton("Calib Signal", "calibSignalButton")),
      m_calibSecondSignal(kv::appkit::NamedButton("Calib 2nd Signal", "calibSecondSignalButton")),
      m_calibPressure(kv::appkit::NamedButton("Calib Pressure", "calibPressureButton")) {
    setObjectName(QStringLiteral("calibratePage"));
    // The commands refer to the model, so they can only be made once it exists.
    m_commands = std::make_unique<Jvp1CalibrateCommands>(*m_model, Dialogs());
    SetHooks({m_model.get(), [this] { m_model->OnInitDialog(Jvp1().startAborted); },
              [this](QMenu& menu) { BuildToolsMenu(menu); }});
    for (std::size_t n = 0; n < m_fields.size(); ++n) {
        auto* edit = new QLineEdit();
        edit->setObjectName(QString::fromUtf8(cp::kFieldNames[n].name));
        m_fields[n] = edit;
        // The open stop adjustment is not a value of the device: typing it changes nothing.
        if (static_cast<Jvp1CalField>(n) != Jvp1CalField::OpenStop) {
            // textChanged also fires when the program sets a text, which is why ShowTexts blocks
            // the signal.
            connect(edit, &QLineEdit::textChanged, this, [this] { m_model->OnEntryChanged(); });
        }
    }
    // The same order as the labels in IdentityBox and the texts in ShowInfo; all three are matched
    // by index alone.
    constexpr const char* kIdentityNames[] = {"tag", "descriptor", "message", "date",
                                              "assemblyNumber"};
    for (std::size_t n = 0; n < m_identity.size(); ++n) {
        m_identity[n] = kv::appkit::MonitorReadOut(kIdentityNames[n]);
    }
    // The first label stands beside the High Pressure edit, the second beside the pressure
    // read-out. ShowInfo gives both the same unit.
    m_units = {kv::appkit::NamedLabel("pressureRangeUnit"), kv::appkit::NamedLabel("pressureUnit")};
    const std::pair<QPushButton*, void (Jvp1CalibrateCommands::*)()> buttons[] = {
        {m_apply, &Jvp1CalibrateCommands::OnApply},
        {m_calibSignal, &Jvp1CalibrateCommands::OnCalibSignal},
        {m_calibSecondSignal, &Jvp1CalibrateCommands::OnCalibSecondSignal},
        {m_calibPressure, &Jvp1CalibrateCommands::OnCalibPressure}};
    for (const auto& [button, handler] : buttons) {
        // The handler is copied into the lambda, because the table it comes from is gone when the
        // constructor ends.
        connect(button, &QPushButton::clicked, this,
                kv::ui::Guarded(cp::kWhere, [this, h = handler] { (m_commands.get()->*h)(); }));
    }
    // From here on the boxes only arrange widgets made above, so each edit, read-out and button
    // must already exist.
    auto* left = new QVBoxLayout();
    left->addWidget(IdentityBox());
    left->addWidget(SignalBox());
    left->addStretch(1);
    auto* right = new QVBoxLayout();
    right->addWidget(TuningBox());
    right->addWidget(ScalingBox());
    right->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right, 1);
}

Jvp1CalibratePage::~Jvp1CalibratePage() = default;

QLineEdit* Jvp1CalibratePage::Edit(Jvp1CalField field) const {
    return m_fields[static_cast<std::size_t>(field)];
}

QWidget* Jvp1CalibratePage::IdentityBox() {
    auto* box = new QGroupBox(QStringLiteral("Device"));
    auto* form = new QFormLayout(box);
    constexpr const char* kLabels[] = {"Tag", "Descriptor", "Message", "Date", "Assembly Number"};
    for (std::size_t n = 0; n < m_identity.size(); ++n) {
        form->addRow(QString::fromUtf8(kLabels[n]), m_identity[n]);
    }
    return box;
}

// Each row has four cells, and nullptr leaves one empty. The label and unit of the second signal
// are members, unlike the plain labels here, because ShowControllerRows hides them.
QWidget* Jvp1CalibratePage::SignalBox() {
    using F = Jvp1CalField;
    auto* box = new QGroupBox(QStringLiteral("Signal and Pressure"));
    auto* grid = new QGridLayout(box);
    const auto label = [](const QString& text) { return new QLabel(text); };
    // Label, value, the end's label or unit, button.
    const std::array<std::array<QWidget*, 4>, 7> rows{{
        {label(cp::LabelOf(F::LowSignal)), Edit(F::LowSignal), m_lowLabel, nullptr},
        {label(cp::LabelOf(F::HighSignal)), Edit(F::HighSignal), m_highLabel, nullptr},
        {label(cp::LabelOf(F::OpenStop)), Edit(F::OpenStop), label(QStringLiteral("%")), nullptr},
        {label(cp::LabelOf(F::HighPressure)), Edit(F::HighPressure), m_units[0], nullptr},
        {label(QStringLiteral("Primary Input Signal")), m_signal, label(QStringLiteral("mA")),
         m_calibSignal},
        {m_secondSignalLabel, m_secondSignal, m_secondSignalUnit, m_calibSecondSignal},
        {label(QStringLiteral("Pressure")), m_pressure, m_units[1], m_calibPressure},
    }};
    kv::appkit::FillGrid(grid, rows);
    // The value column takes the spare width, while labels, units and buttons keep their natural
    // size.
    grid->setColumnStretch(1, 1);
    return box;
}

QWidget* Jvp1CalibratePage::TuningBox() {
    using F = Jvp1CalField;
    auto* box = new QGroupBox(QStringLiteral("Tuning"));
    // Made without the box as parent, which would install it as the box's own layout;
    // SetFormWithButton receives box, form and Apply button together.
    auto* form = new QFormLayout();
    for (const F field :
         {F::P, F::I, F::D, F::Padj, F::DeadZone, F::Beta, F::PosComp, F::Damping}) {
        form->addRow(cp::LabelOf(field), Edit(field));
    }
    kv::appkit::SetFormWithButton(box, form, m_apply);
    return box;
}

QWidget* Jvp1CalibratePage::ScalingBox() {
    using F = Jvp1CalField;
    auto* box = new QGroupBox(QStringLiteral("Controller Scaling"));
    box->setObjectName(QStringLiteral("controllerScaling"));
    auto* form = new QFormLayout(box);
    for (const F field : {F::LowPV, F::HighPV, F::LowSP, F::HighSP}) {
        form->addRow(cp::LabelOf(field), Edit(field));
    }
    // Kept so that ShowControllerRows can hide the box with all four edits in one call.
    m_scaling = box;
    return box;
}

// Gives the commands their dialogs as functions, so they need no widgets of their own. The sensor
// dialog captures the page as its parent, so these functions must not be used after the page is
// gone.
Jvp1CalibrateDialogs Jvp1CalibratePage::Dialogs() {
    Jvp1CalibrateDialogs d;
    // The prompts have no parent window, as the procedure's own.
    d.prompt = [](const std::string& message) {
        return kv::appkit::AskManualFindStops(nullptr, message);
    };
    // The dialog shows no units.
    d.sensorEntry = [this](const std::string& label) -> std::optional<Jvp1SensorEntry> {
        const std::optional<kv::appkit::SensorPoint> point =
            kv::appkit::AskSensorPoint(this, label, std::string());
        // No point from the dialog becomes an empty result, which is how the commands learn that
        // nothing was entered.
        return point ? std::optional(Jvp1SensorEntry{point->value, point->high}) : std::nullopt;
    };
    d.waitCursor = WaitCursor();
    return d;
}

void Jvp1CalibratePage::OnCommand(int id) {
    kv::ui::RunGuarded(cp::kWhere, [&] {
        // The page's commands get the first try, and an id they don't handle goes on to the sheet.
        // Without a sheet link such an id is dropped.
        if (!m_commands->OnCommand(id) && m_links.sheetCommand) {
            m_links.sheetCommand(id);
        }
    });
}

// Clears and refills the menu, so a repeated call adds no duplicates and the greying follows the
// current state.
void Jvp1CalibratePage::BuildToolsMenu(QMenu& menu) {
    menu.clear();
    // Without the link the trend counts as attached, which leaves the detach item enabled.
    const bool detached = m_links.trendDetached && m_links.trendDetached();
    kv::appkit::FillMonitorMenu(menu, m_model->MenuItems(detached),
                                [this](int id) { OnCommand(id); });
}

// Returns the raw texts, unreadable ones included; judging them is left to ParseEntryTexts.
Jvp1CalibrateTexts Jvp1CalibratePage::Texts() {
    Jvp1CalibrateTexts texts;
    for (std::size_t n = 0; n < m_fields.size(); ++n) {
        texts[n] = m_fields[n]->text().toStdString();
    }
    return texts;
}

void Jvp1CalibratePage::ShowTexts(const Jvp1CalibrateTexts& texts) {
    for (std::size_t n = 0; n < m_fields.size(); ++n) {
        const QString text = cp::Q(texts[n]);
        // setText would move the cursor and drop the selection and undo history, so an edit that
        // already shows the text is left alone.
        if (m_fields[n]->text() != text) {
            // The page's own showing is not an edit of the user's.
            const QSignalBlocker blocker(m_fields[n]);
            // The blocker must exist before this call, or showing loaded values would mark the
            // page modified. Callers such as TakeTunedValues therefore set the modified state
            // themselves.
            m_fields[n]->setText(text);
        }
    }
}

void Jvp1CalibratePage::FocusField(Jvp1CalField field) {
    QLineEdit* edit = Edit(field);
    edit->setFocus();
    // With the text selected, the next key typed replaces the refused entry.
    edit->selectAll();
}

void Jvp1CalibratePage::ShowInfo(const Jvp1CalibrateInfo& info) {
    // Index n here belongs to m_identity[n], so the order must stay that of the names given in the
    // constructor.
    const std::string* texts[] = {&info.tag, &info.descriptor, &info.message, &info.date,
                                  &info.assembly};
    for (std::size_t n = 0; n < m_identity.size(); ++n) {
        m_identity[n]->setText(cp::Q(*texts[n]));
    }
    for (QLabel* unit : m_units) {
        unit->setText(cp::Q(info.pressureUnit));
    }
}

// Sets all states in one go, and one flag covers every edit, the open stop adjustment included.
// EnableApply later changes the Apply button alone.
void Jvp1CalibratePage::EnableControls(const Jvp1CalibrateEnabling& enabling) {
    for (QLineEdit* edit : m_fields) {
        edit->setEnabled(enabling.edits);
    }
    m_apply->setEnabled(enabling.apply);
    m_calibSignal->setEnabled(enabling.calibSignal);
    m_calibSecondSignal->setEnabled(enabling.calibSecondSignal);
    m_calibPressure->setEnabled(enabling.calibPressure);
}

void Jvp1CalibratePage::EnableApply(bool enable) {
    m_apply->setEnabled(enable);
}

void Jvp1CalibratePage::ShowReadings(const std::string& signal, const std::string& secondSignal,
                                     const std::string& pressure) {
    m_signal->setText(cp::Q(signal));
    m_secondSignal->setText(cp::Q(secondSignal));
    m_pressure->setText(cp::Q(pressure));
}

void Jvp1CalibratePage::SetSignalLabels(const std::string& low, const std::string& high) {
    // Both ends take the wider text's room, so the column never cuts either.
    const QFontMetrics metrics = m_lowLabel->fontMetrics();
    // Measured with the low label's font for both, which assumes the two labels share it. As the
    // wider text always counts, swapping the two texts doesn't shift the column.
    const int width =
        std::max(metrics.horizontalAdvance(cp::Q(low)), metrics.horizontalAdvance(cp::Q(high)));
    for (const auto& [label, text] : {std::pair{m_lowLabel, low}, std::pair{m_highLabel, high}}) {
        label->setText(cp::Q(text));
        label->setMinimumWidth(width);
    }
}

// The scaling box and second signal take turns with the end labels, so only one group is visible
// at a time. The Calib 2nd Signal button stays in view and is greyed through EnableControls
// instead.
void Jvp1CalibratePage::ShowControllerRows(bool controllerOn) {
    m_scaling->setVisible(controllerOn);
    m_secondSignal->setVisible(controllerOn);
    m_secondSignalLabel->setVisible(controllerOn);
    m_secondSignalUnit->setVisible(controllerOn);
    m_lowLabel->setVisible(!controllerOn);
    m_highLabel->setVisible(!controllerOn);
}

void Jvp1CalibratePage::SetTimer(int id, std::chrono::milliseconds period) {
    // The base class must be named: an unqualified call would find this override again and recurse
    // without end.
    kv::ui::PropertyPage::SetTimer(id, period);
}

void Jvp1CalibratePage::KillTimer(int id) {
    // Qualified for the same reason as in SetTimer.
    kv::ui::PropertyPage::KillTimer(id);
}

}  // namespace kv::jvp

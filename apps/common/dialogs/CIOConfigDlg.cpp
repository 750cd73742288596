/*
 * Builds the I/O form, fills it from `values` and carries the entries back into `values` once the
 * model accepts them. The six number fields share one table, whose entries tie an edit to a member
 * of IOConfigValues and to the text it was opened with. OnInitDialog fills that table and
 * ReadControls relies on it, so the opening must come before OK. OnOK works on a copy, which
 * leaves `values` untouched by a refused entry. The model decides which controls are enabled, at
 * the opening and when a switch function is picked.
 */
#include "dialogs/CIOConfigDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <utility>
#include <QRadioButton>
#include <QVBoxLayout>

#include "helpers/NumericEntry.h"
#include "kv/rc/ProgramTexts.h"

namespace kv::appkit {

namespace {

// The number fields in the order OK reads them.
constexpr int kIONumberWidth = 72;  // pixels: room for "-199.999"

// Indexes into m_numbers. The order must match the `edits` array in OnInitDialog, or a number
// would be shown in, and read from, another field's edit.
enum IONumberIndex : std::size_t { kIOValue1, kIOValue2, kIOLow, kIOHigh, kIOLrv, kIOUrv };

// The length is passed along because a string_view need not end in a null character.
QString IOLibraryText(const char* symbol) {
    const std::string_view text = kv::rc::ProgramText(symbol);
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

}  // namespace

CIOConfigDlg::CIOConfigDlg(IOOptionBits bits, IOConfigOptions options, QWidget* parent)
    : DialogBase(parent, Frame::WithSystemMenu),
      m_model(bits, options),
      m_lowSignal(Named(new QLineEdit, kIdLowSignal)),
      m_highSignal(Named(new QLineEdit, kIdHighSignal)),
      m_lowLabel(Named(new QLabel(QStringLiteral("CLOSED")), kIdLowLabel)),
      m_highLabel(Named(new QLabel(QStringLiteral("OPEN")), kIdHighLabel)),
      m_lrv(Named(new QLineEdit, kIdLrv)),
      m_urv(Named(new QLineEdit, kIdUrv)),
      m_digitalInput(Named(new QCheckBox(QStringLiteral("Digit Input Enable")), kIdDigitalInput)) {
    setObjectName(QStringLiteral("ioConfigDialog"));
    setWindowTitle(QStringLiteral("I/O Configure"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(MakeButton(IDOK, QStringLiteral("OK"), true));
    buttons->addWidget(MakeButton(IDCANCEL, QStringLiteral("Cancel"), false));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(BuildSwitches());
    layout->addWidget(BuildSignals());
    // The group is built even when it is not shown: OnInitDialog and ReadControls use its edits
    // and check box in both cases. Hidden fields keep their opening text, so their values pass
    // through OK unchanged.
    QWidget* more = BuildInputAndRetransmit();
    layout->addWidget(more);
    more->setVisible(options.showInputAndRetransmit);
    layout->addLayout(buttons);
}

QWidget* CIOConfigDlg::BuildSwitches() {
    auto* group = Named(new QGroupBox(QStringLiteral("DO (Output Switches)")), 1231);
    auto* grid = new QGridLayout(group);
    static const std::array<const char*, 2> kSwitchNames{"Switch 1", "Switch 2"};
    for (std::size_t s = 0; s < m_function.size(); ++s) {
        const int row = static_cast<int>(s);
        m_function[s] = Named(new QComboBox, kIdFunction[s]);
        for (const char* name : SwitchFunctionNames()) {
            // The item's position is the function number: OnInitDialog selects by it and
            // ReadControls stores currentIndex(), so the names must stay in the model's order.
            m_function[s]->addItem(QString::fromLatin1(name));
        }
        m_value[s] = Named(new QLineEdit, kIdValue[s]);
        m_value[s]->setFixedWidth(kIONumberWidth);
        m_normally[s] = new QButtonGroup(this);
        // Each switch owns two neighbouring ids: switch 2 (s = 1) takes elements 2 and 3, which
        // are 1225 for Closed and 1226 for Open.
        auto* closed = Named(new QRadioButton(QStringLiteral("Closed")), kIdNormally[2 * s]);
        auto* open = Named(new QRadioButton(QStringLiteral("Open")), kIdNormally[2 * s + 1]);
        // The group ids 0 and 1 are the normalState values themselves, looked up by button() at
        // the opening and returned by checkedId() on OK.
        m_normally[s]->addButton(closed, 0);
        m_normally[s]->addButton(open, 1);
        grid->addWidget(new QLabel(QString::fromLatin1(kSwitchNames[s])), row, 0);
        grid->addWidget(m_function[s], row, 1);
        grid->addWidget(m_value[s], row, 2);
        grid->addWidget(new QLabel(QStringLiteral("%")), row, 3);
        grid->addWidget(new QLabel(QStringLiteral("Normally")), row, 4);
        grid->addWidget(closed, row, 5);
        grid->addWidget(open, row, 6);
        // `activated` fires on a user's choice only, so setCurrentIndex in OnInitDialog does not
        // run the handler before the enabling is applied.
        connect(m_function[s], &QComboBox::activated, this, [this, s] { OnSelChangeFunction(s); });
    }
    return group;
}

QWidget* CIOConfigDlg::BuildSignals() {
    auto* group = new QGroupBox(QStringLiteral("SP (Input Signal Range)"));
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("Low Input Signal (mA)")), 0, 0);
    grid->addWidget(m_lowSignal, 0, 1);
    grid->addWidget(m_lowLabel, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("High Input Signal (mA)")), 1, 0);
    grid->addWidget(m_highSignal, 1, 1);
    grid->addWidget(m_highLabel, 1, 2);
    m_lowSignal->setFixedWidth(kIONumberWidth);
    m_highSignal->setFixedWidth(kIONumberWidth);
    grid->setColumnStretch(3, 1);
    return group;
}

QWidget* CIOConfigDlg::BuildInputAndRetransmit() {
    auto* input = Named(new QGroupBox(QStringLiteral("DI (Digit Input)")), 1232);
    (new QVBoxLayout(input))->addWidget(m_digitalInput);
    auto* retransmit = new QGroupBox(QStringLiteral("AO (Valve Position Retransmit)"));
    auto* grid = new QGridLayout(retransmit);
    grid->addWidget(new QLabel(QStringLiteral("Lower Range Value (%) at 4 mA")), 0, 0);
    grid->addWidget(m_lrv, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Upper Range Value (%) at 20 mA")), 1, 0);
    grid->addWidget(m_urv, 1, 1);
    m_lrv->setFixedWidth(kIONumberWidth);
    m_urv->setFixedWidth(kIONumberWidth);
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(input);
    row->addWidget(retransmit);
    return holder;
}

// Takes an accessor instead of a pointer to the number, so the same field can be read from
// `values` here and later written into the copy that OnOK makes. The text has six significant
// digits: 12.345678 is shown as "12.3457", and that text is remembered to tell an untouched field
// from an edited one.
void CIOConfigDlg::Show(NumberField& field, float& (*member)(IOConfigValues&)) {
    field.member = member;
    field.shown = QString::number(static_cast<double>(member(values)), 'g', 6);
    field.edit->setText(field.shown);
}

void CIOConfigDlg::SetShowHelp(std::function<void(int context)> show) {
    SetHelp(m_model.Options().helpContext, std::move(show));
}

void CIOConfigDlg::OnInitDialog() {
    const IOEnabling enabling = m_model.Open(values);
    const std::array<QLineEdit*, 6> edits{m_value[0], m_value[1], m_lowSignal,
                                          m_highSignal, m_lrv,      m_urv};
    // The edits go into the table first, because Show writes through field.edit.
    for (std::size_t i = 0; i < edits.size(); ++i) {
        m_numbers[i].edit = edits[i];
    }
    Show(m_numbers[kIOValue1], [](IOConfigValues& v) -> float& { return v.switches[0].value; });
    Show(m_numbers[kIOValue2], [](IOConfigValues& v) -> float& { return v.switches[1].value; });
    Show(m_numbers[kIOLow], [](IOConfigValues& v) -> float& { return v.lowSignal; });
    Show(m_numbers[kIOHigh], [](IOConfigValues& v) -> float& { return v.highSignal; });
    Show(m_numbers[kIOLrv], [](IOConfigValues& v) -> float& { return v.lrv; });
    Show(m_numbers[kIOUrv], [](IOConfigValues& v) -> float& { return v.urv; });
    for (std::size_t s = 0; s < m_function.size(); ++s) {
        m_function[s]->setCurrentIndex(values.switches[s].function);
        // button() returns null for an id the group doesn't have, so a normalState other than 0 or
        // 1 leaves both radio buttons unchecked.
        if (QAbstractButton* state = m_normally[s]->button(values.switches[s].normalState)) {
            state->setChecked(true);
        }
    }
    m_digitalInput->setChecked(values.digitalInput);
    m_lowLabel->setText(IOLibraryText(m_model.LowSignalLabel()));
    m_highLabel->setText(IOLibraryText(m_model.HighSignalLabel()));
    ApplyEnabling(enabling);
}

// Affects only what the user can change. ReadControls reads disabled controls too, and they give
// back what they were showing.
void CIOConfigDlg::ApplyEnabling(const IOEnabling& e) {
    m_lowSignal->setEnabled(e.signalRange);
    m_highSignal->setEnabled(e.signalRange);
    for (std::size_t s = 0; s < m_function.size(); ++s) {
        m_function[s]->setEnabled(e.switches);
        for (QAbstractButton* radio : m_normally[s]->buttons()) {
            radio->setEnabled(e.switches);
        }
        m_value[s]->setEnabled(e.switchValue[s]);
    }
    m_digitalInput->setEnabled(e.digitalInput);
    m_lrv->setEnabled(e.rangeValues);
    m_urv->setEnabled(e.rangeValues);
}

// Touches only the value edit of the switch whose function changed; the number in it stays, even
// when the edit becomes disabled.
void CIOConfigDlg::OnSelChangeFunction(std::size_t which) {
    m_value[which]->setEnabled(m_model.SwitchValueEnabled(m_function[which]->currentIndex()));
}

// Fills `read` field by field and stops at the first bad number, so after false it may hold some
// new values and some old ones. The caller must then discard it.
bool CIOConfigDlg::ReadControls(IOConfigValues& read) {
    for (NumberField& field : m_numbers) {
        const QString typed = field.edit->text();
        // An untouched field keeps its value whole, not the six digits it was shown with.
        if (typed == field.shown) {
            continue;
        }
        const std::optional<float> number = kv::devframework::ParseNumberEntry(typed.toStdString());
        if (!number) {
            ShowMessage(kv::devframework::kNumberEntryMessage);
            field.edit->setFocus(Qt::OtherFocusReason);
            field.edit->selectAll();
            return false;
        }
        // The accessor picks the member inside `read`, not inside `values`.
        field.member(read) = *number;
    }
    for (std::size_t s = 0; s < m_function.size(); ++s) {
        read.switches[s].function = m_function[s]->currentIndex();
        // Gives 0 for Closed and 1 for Open, or -1 while neither button is checked.
        read.switches[s].normalState = m_normally[s]->checkedId();
    }
    read.digitalInput = m_digitalInput->isChecked();
    return true;
}

void CIOConfigDlg::OnOK() {
    // Starting from `values` matters: untouched number fields are skipped by ReadControls and must
    // already hold their full precision here.
    IOConfigValues read = values;
    if (!ReadControls(read)) {
        return;
    }
    // Validation needs the complete set of entries, so it runs only after every control has been
    // read. A failure shows the model's text and leaves the focus alone, unlike a bad number.
    if (const auto failure = m_model.Validate(read)) {
        ShowMessage(IOCheckMessage(*failure));
        return;
    }
    values = read;
    EndDialog(IDOK);
}

}  // namespace kv::appkit

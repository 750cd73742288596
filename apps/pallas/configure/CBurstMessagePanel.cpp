/*
 * Shows one burst record in editable controls and puts the edits back into it when asked. The
 * record is borrowed through SetRecord; while it is null, showing and storing do nothing.
 * SetSubDeviceNames has to come before ShowRecord, because the record's sub-device is selected by
 * its position in that list. An edit only raises the changed callback and stays in the controls
 * until StoreRecord, and m_showing holds the callback back while the panel fills its own controls.
 * The last burst is for display and is not stored back.
 */
#include "configure/CBurstMessagePanel.h"

#include <QComboBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <utility>

#include "configure/BurstModel.h"
#include "overview/BurstTable.h"

namespace kv::pallas {

namespace {

// Stays below 256 because StoreRecord casts each code to a byte.
constexpr int kMaxVariableCode = 250;

// The item order is that of the table, so the indexes used in ShowRecord and StoreRecord depend on
// it.
template <std::size_t N>
QComboBox* Combo(QWidget* parent, const std::array<const char*, N>& items) {
    auto* combo = new QComboBox(parent);
    for (const char* item : items) {
        combo->addItem(QString::fromUtf8(item));
    }
    return combo;
}

// A line edit does not own its validator; the callers make the panel the validator's parent, which
// deletes it.
QLineEdit* NumberEdit(QWidget* parent, QValidator* validator) {
    auto* edit = new QLineEdit(parent);
    edit->setValidator(validator);
    edit->setMaximumWidth(90);
    return edit;
}

}  // namespace

// Both periods end at kMaxBurstPeriodSeconds, 4294967295 / 32000 = 134217. One second more would
// be 4294976000 counts and no longer fit 32 bits.
CBurstMessagePanel::CBurstMessagePanel(int messageNumber, std::function<void()> changed,
                                       QWidget* parent)
    : QGroupBox(QStringLiteral("Burst Message %1").arg(messageNumber), parent),
      m_changed(std::move(changed)),
      m_triggerMode(Combo(this, kTriggerModes)),
      m_mode(Combo(this, kBurstModes)),
      m_command(Combo(this, kBurstCommandTexts)),
      m_subDevice(new QComboBox(this)),
      m_triggerLevel(NumberEdit(this, new QDoubleValidator(this))),
      m_maxPeriod(NumberEdit(this, new QIntValidator(0, static_cast<int>(kMaxBurstPeriodSeconds), this))),
      m_updatePeriod(NumberEdit(this, new QIntValidator(0, static_cast<int>(kMaxBurstPeriodSeconds), this))),
      m_lastCommand(new QLabel(this)),
      m_value(new QLabel(this)),
      m_quality(new QLabel(this)),
      m_date(new QLabel(this)),
      m_time(new QLabel(this)) {
    setObjectName(QStringLiteral("burstMessage%1").arg(messageNumber));
    m_subDevice->setObjectName(QStringLiteral("burstSubDevice"));
    m_command->setObjectName(QStringLiteral("burstCommand"));
    m_updatePeriod->setObjectName(QStringLiteral("burstUpdatePeriod"));
    m_value->setObjectName(QStringLiteral("burstValue"));
    m_quality->setObjectName(QStringLiteral("burstQuality"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Mode"), this), 0, 0);
    grid->addWidget(m_mode, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Sub Device Tag"), this), 0, 2);
    grid->addWidget(m_subDevice, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Burst Command"), this), 1, 0);
    grid->addWidget(m_command, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Trigger Mode"), this), 1, 2);
    grid->addWidget(m_triggerMode, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Trigger Level"), this), 2, 0);
    grid->addWidget(m_triggerLevel, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Update Period (s)"), this), 2, 2);
    grid->addWidget(m_updatePeriod, 2, 3);
    grid->addWidget(new QLabel(QStringLiteral("Max Update Period (s)"), this), 3, 2);
    grid->addWidget(m_maxPeriod, 3, 3);
    auto* codes = new QHBoxLayout;
    codes->addWidget(new QLabel(QStringLiteral("Variable Codes"), this));
    // The code edits must be created before the connections below, which run over the same array.
    for (std::size_t s = 0; s < m_codes.size(); ++s) {
        m_codes[s] = NumberEdit(this, new QIntValidator(0, kMaxVariableCode, this));
        m_codes[s]->setMaximumWidth(40);
        codes->addWidget(m_codes[s]);
    }
    grid->addLayout(codes, 4, 0, 1, 4);
    auto* last = new QGridLayout;
    last->addWidget(new QLabel(QStringLiteral("Last Burst:"), this), 0, 0);
    last->addWidget(m_lastCommand, 0, 1);
    last->addWidget(m_value, 1, 1);
    last->addWidget(m_quality, 2, 1);
    last->addWidget(m_date, 1, 2);
    last->addWidget(m_time, 2, 2);
    grid->addLayout(last, 0, 4, 5, 1);
    // ShowLastBurst shows these labels once a burst has something for them. It does not hide them
    // again but empties their text.
    m_value->hide();
    m_quality->hide();

    // Connected after the fixed combo boxes are filled, so construction reports nothing.
    const auto report = [this] {
        if (!m_showing && m_changed) {
            m_changed();
        }
    };
    for (QComboBox* combo : {m_triggerMode, m_mode, m_command, m_subDevice}) {
        connect(combo, &QComboBox::currentIndexChanged, this, report);
    }
    for (QLineEdit* edit : {m_maxPeriod, m_updatePeriod}) {
        connect(edit, &QLineEdit::textChanged, this, report);
    }
    // editingFinished comes on Return or loss of focus with acceptable text, so a half-typed level
    // such as "-" is not reported, unlike the other edits, which report each change of text.
    connect(m_triggerLevel, &QLineEdit::editingFinished, this, report);
    for (QLineEdit* code : m_codes) {
        connect(code, &QLineEdit::textChanged, this, report);
    }
}

// clear() and the first addItem both change the current index, hence the guard. Afterwards the
// first entry is selected whatever the record says, until ShowRecord runs. kUnassigned must stay
// last, as ShowRecord takes the last entry for it.
void CBurstMessagePanel::SetSubDeviceNames(const std::vector<std::string>& names) {
    m_showing = true;
    m_subDevice->clear();
    for (const std::string& name : names) {
        m_subDevice->addItem(QString::fromStdString(name));
    }
    m_subDevice->addItem(QString::fromUtf8(kUnassigned));
    m_showing = false;
}

void CBurstMessagePanel::Refresh() {
    ShowRecord();
    ShowLastBurst();
}

void CBurstMessagePanel::ShowRecord() {
    if (m_record == nullptr) {
        return;
    }
    const BurstMessageSettings& r = *m_record;
    m_showing = true;
    // Only 2 shows as "Enabled"; other values show as "Off", which StoreRecord writes as 0.
    m_mode->setCurrentIndex(r.burstModeControl == 2 ? 1 : 0);
    const int last = m_subDevice->count() - 1;
    // An index outside the list selects the last entry, "Unassigned". With three names the entries
    // are 0 to 2 and "Unassigned" is 3: index 1 selects 1, while 7, -1 and 0xFFFF select 3.
    m_subDevice->setCurrentIndex(static_cast<std::uint32_t>(r.subDeviceIndex) == kUnmappedSubDevice ||
                                         r.subDeviceIndex > last || r.subDeviceIndex < 0
                                     ? last
                                     : r.subDeviceIndex);
    m_command->setCurrentIndex(BurstCommandToIndex(r.burstCommand));
    m_triggerMode->setCurrentIndex(r.triggerMode);
    m_triggerLevel->setText(QString::number(static_cast<double>(r.triggerLevel)));
    m_updatePeriod->setText(QString::number(r.updatePeriod));
    m_maxPeriod->setText(QString::number(r.maximumUpdatePeriod));
    for (std::size_t s = 0; s < m_codes.size(); ++s) {
        m_codes[s]->setText(QString::number(r.deviceVariableCodes[s]));
    }
    m_showing = false;
}

void CBurstMessagePanel::ShowLastBurst() {
    if (m_record == nullptr) {
        return;
    }
    const BurstMessageSettings& r = *m_record;
    // The position in kBurstCommandTexts steers the rest of the method: 0 to 4 are the commands
    // with a value, 3 is command 9, and 5 and 6 are commands 48 and 778. Reordering that table
    // means changing the tests below.
    const int j = BurstCommandToIndex(r.lastBurstCommand);
    m_lastCommand->setText(QString::fromUtf8(kBurstCommandTexts[static_cast<std::size_t>(j)]));
    const std::string value = BurstValueText(j, r.lastBurstValue, r.lastBurstUnits);
    // For commands 48 and 778 a label shown earlier stays visible but gets an empty text from
    // BurstValueText.
    if (j <= 4) {
        m_value->show();
    }
    m_value->setText(QString::fromStdString(value));
    // Only command 9 gets a quality text. For the others it is cleared, so that the quality of an
    // earlier burst does not remain.
    if (j == 3) {
        m_quality->show();
        m_quality->setText(QStringLiteral("Quality: %1")
                               .arg(QString::fromStdString(BurstQualityText(r.lastBurstStatus))));
    } else {
        m_quality->setText(QString());
    }
    m_date->setText(QStringLiteral("Date: %1").arg(QString::fromUtf8(r.lastBurstDate.data())));
    m_time->setText(QStringLiteral("Time: %1").arg(QString::fromUtf8(r.lastBurstTime.data())));
}

// Text that is empty or not a number is stored as 0, the result of Qt's conversions on failure.
// The last burst's fields are left untouched.
void CBurstMessagePanel::StoreRecord() {
    if (m_record == nullptr) {
        return;
    }
    BurstMessageSettings& r = *m_record;
    r.burstModeControl = m_mode->currentIndex() == 1 ? 2 : 0;
    // "Unassigned" is stored as its list position, which is the number of sub-devices: 3 when
    // there are three names.
    r.subDeviceIndex = m_subDevice->currentIndex();
    r.burstCommand = BurstIndexToCommand(m_command->currentIndex());
    r.triggerMode = m_triggerMode->currentIndex();
    r.triggerLevel = m_triggerLevel->text().toFloat();
    r.updatePeriod = m_updatePeriod->text().toInt();
    r.maximumUpdatePeriod = m_maxPeriod->text().toInt();
    for (std::size_t s = 0; s < m_codes.size(); ++s) {
        r.deviceVariableCodes[s] = static_cast<std::uint8_t>(m_codes[s]->text().toInt());
    }
}

// Compares the text and not the position, so a sub-device whose own name is "unassigned" in any
// letter case counts too. An empty list gives false.
bool CBurstMessagePanel::IsSubDeviceUnassigned() const {
    return m_subDevice->currentText().compare(QString::fromUtf8(kUnassigned), Qt::CaseInsensitive) == 0;
}

}  // namespace kv::pallas

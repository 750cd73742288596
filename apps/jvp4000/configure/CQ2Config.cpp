/*
 * Lays out the Configure page's widgets and carries values between them and the model m_fields,
 * which holds the rules. User actions arrive in OnBox, OnEdited, OnChanged and the button
 * handlers, which call the model; the model reads the controls back through its exchange callback
 * (Exchange) and refreshes them through its show callback (Fill). Render then sets visibility and
 * enabling from the model's state without touching values. Three flags steer this traffic:
 * m_filling mutes handlers during Fill, m_quietExchange selects the read without messages, and
 * m_holdValues stops the controls from overwriting values a box handler is working on.
 */
#include "configure/CQ2Config.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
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
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

#include "configure/ConfigureValues.h"
#include "configure/PallasIOConfigure.h"
#include "dialogs/CIOConfigDlg.h"
#include "dialogs/JvpDialogHelp.h"
#include "settings/CKvHelp.h"
#include "helpers/JvpHelpers.h"
#include "helpers/WaitCursor.h"
#include "kv/rc/ProgramTexts.h"
#include "monitor/JvpTrend.h"
#include "status/PageValues.h"
#include "status/StatusPageMenu.h"
#include "ui/ExceptionBoundary.h"

namespace kv::jvp4000 {

namespace {

using kv::pallas::LegacyValues;

constexpr int kApplyButton = 1160;
constexpr int kCustomRadio = 1049;
constexpr int kConfigureIOButton = 1161;
// Subtracted from a radio's control id to get its position in the group: 1049 - 1045 = 4 for the
// custom radio. This holds as long as BuildForm lists 1045 to 1049 first and in sequence.
constexpr int kFirstCharacterization = 1045;
// Used with both signs as the bounds of a float entry, so the range handed on spans all finite
// floats.
constexpr float kAnyFloat = std::numeric_limits<float>::max();
// Bounds the transfer speed and the polling address to what the later cast to int can hold.
constexpr long long kAnyInteger = std::numeric_limits<std::int32_t>::max();
constexpr int kTime2Edit = 1066;

// Ties an edit to its member in the values. Exchange and Fill walk the same table, so one new row
// covers both directions, provided BuildForm creates the edit: looking up a missing id in m_edits
// would insert a null pointer.
struct FloatField {
    int id;
    float LegacyValues::*member;
};
// The switch values 1346 and 1347 are not here because they live in the outputs array and have
// their own loops.
constexpr FloatField kFloatFields[] = {
    {1064, &LegacyValues::errorBand},         {1065, &LegacyValues::time1},
    {kTime2Edit, &LegacyValues::time2},       {1075, &LegacyValues::nearPosition},
    {1069, &LegacyValues::tightShutoffValue}, {1071, &LegacyValues::lowerLimitValue},
    {1073, &LegacyValues::upperLimitValue},   {1083, &LegacyValues::rate},
    {1088, &LegacyValues::lowSignal},         {1089, &LegacyValues::highSignal},
};

struct TextField {
    int id;
    std::string LegacyValues::*member;
};
// These entries are copied as typed; Exchange makes no check on them, the date included.
constexpr TextField kTextFields[] = {{1009, &LegacyValues::tag},
                                     {1076, &LegacyValues::descriptor},
                                     {1077, &LegacyValues::message},
                                     {1011, &LegacyValues::date}};

struct FlagField {
    int id;
    bool LegacyValues::*member;
};
constexpr FlagField kFlagFields[] = {
    {1074, &LegacyValues::error1Enable},   {1067, &LegacyValues::error2Enable},
    {1056, &LegacyValues::bumpless},       {1267, &LegacyValues::overrideLimits},
    {1068, &LegacyValues::tightShutoff},   {1070, &LegacyValues::lowerLimit},
    {1072, &LegacyValues::upperLimit},     {1081, &LegacyValues::rateUp},
    {1082, &LegacyValues::rateDown},
};
// The boxes whose handler shows or hides an edit and resets its value.
constexpr int kShowingBoxes[] = {1056, 1068, 1070, 1072, 1081, 1082};
// The edits whose change clears the limit protection.
constexpr int kLimitEdits[] = {1069, 1071, 1073, 1083};
// The edits that keep their full width; the others are narrowed to kNumberWidth at the end of
// BuildForm.
constexpr int kTextIds[] = {1009, 1076, 1077, 1011};
constexpr int kNumberWidth = 90;
// The value edits a box shows or hides.
constexpr int kShownEdits[] = {1057, 1069, 1071, 1073, 1083, 1065};

// The order is part of the data: a text's position becomes its radio's id in the group, and that
// id is the characterization value stored. Linear is 0, Custom is 4.
constexpr const char* kCharacterizations[] = {"Linear",     "Equal % (30)", "Equal % (50)",
                                              "Quick Open", "Custom",       "Kelprox %"};
// The list position is the function code stored for a switch, so the numbers in the texts must
// keep matching their places.
constexpr const char* kSwitchFunctions[] = {
    "0. Always Normal Position", "1. Failsafe",          "2. Reset",
    "3. Position Error",         "4. Tight Shutoff Active", "5. Position Low Limit",
    "6. Position Upper Limit",   "7. Manual Mode"};
// Here the text itself is the stored value. Fill selects by text, so these spellings must agree
// with the ones PressureUnitText returns.
constexpr const char* kPressureUnits[] = {"psi", "bar", "kPa"};

template <class T>
bool Contains(const T& list, int id) {
    return std::find(std::begin(list), std::end(list), id) != std::end(list);
}

// A number typed so far, read without a message.
std::optional<double> QuietNumber(const std::string& text) {
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would
    // reject a good number.
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    const char* const last = text.c_str() + text.size();
    // strtod stops at the first character it cannot use, and only blanks may follow: "12 " reads
    // as 12, while "12x" gives no number.
    const bool blanksOnly = std::all_of(static_cast<const char*>(end), last,
                                        [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
    // An end that has not moved means nothing was parsed, which covers an empty entry. The finite
    // test is needed because strtod also accepts "inf" and "nan".
    if (end == text.c_str() || !blanksOnly || errno == ERANGE || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Makes a group whose button ids are positions from 0, in list order, while the controls map is
// keyed by the control id. checkedId and Check therefore work with positions, and Render with
// control ids. The group belongs to the owner; the radios get their parent through the layout.
QButtonGroup* RadioGroup(QWidget* owner, const std::initializer_list<std::pair<int, const char*>>& radios,
                         std::map<int, QWidget*>& controls, QLayout* layout) {
    auto* group = new QButtonGroup(owner);
    int index = 0;
    for (const auto& [id, text] : radios) {
        auto* radio = new QRadioButton(QString::fromUtf8(text));
        radio->setObjectName(QStringLiteral("control%1").arg(id));
        // The position is passed explicitly because QButtonGroup otherwise hands out negative ids
        // of its own.
        group->addButton(radio, index++);
        controls[id] = radio;
        if (layout != nullptr) {
            layout->addWidget(radio);
        }
    }
    return group;
}

// Selects a radio by position; a position outside the group clears the choice, after which
// checkedId reports -1. An exclusive group refuses to uncheck its last button, so exclusivity is
// lifted while clearing. Nothing here emits idClicked, so the change handlers stay silent.
void Check(QButtonGroup* group, int index) {
    if (QAbstractButton* button = group->button(index); button != nullptr) {
        button->setChecked(true);
        return;
    }
    // No choice: none of the radios is checked.
    group->setExclusive(false);
    for (QAbstractButton* button : group->buttons()) {
        button->setChecked(false);
    }
    group->setExclusive(true);
}

}  // namespace

CQ2Config::CQ2Config() : kv::ui::PropertyPage(QStringLiteral("Configure")) {
    setObjectName(QStringLiteral("configurePage"));
    // The widgets must exist before the callbacks are set, since Fill and Exchange look them up by
    // id without testing for null.
    BuildForm();
    // While values are held this reports success and leaves the values alone. Otherwise the flag,
    // read at the time of the call, decides whether bad numbers raise messages.
    m_fields.exchange = [this] { return m_holdValues || Exchange(m_quietExchange); };
    m_fields.show = [this] { Fill(); };
    m_fields.setPressureUnits = &HandPressureUnitsToTrend;
    showHelp = [](int topic) { CKvHelp::Instance()->ShowHelp(topic); };
    m_fields.openIOConfigure = [this](const kv::pallas::LegacyIOCopies& copies)
        -> std::optional<kv::pallas::LegacyIOCopies> {
        // Opened without a parent; F1 shows the dialog's own help topic.
        kv::appkit::IOConfigOptions options;
        options.helpContext = kIoConfigureHelp;
        kv::appkit::CIOConfigDlg dialog(kv::pallas::PallasIOOptionBits(), options, nullptr);
        // Takes the handler as it is when the dialog opens, so a showHelp replaced after
        // construction is used here too.
        dialog.SetShowHelp(showHelp);
        dialog.values = kv::pallas::ToIOConfigValues(copies);
        // Closing the dialog in any way but OK gives an empty result, which the model can tell
        // apart from accepted values.
        if (dialog.DoModal() != IDOK) {
            return std::nullopt;
        }
        return kv::pallas::FromIOConfigValues(dialog.values, copies);
    };
}

CQ2Config::~CQ2Config() = default;

// Registers the edit in both maps: m_edits for reading and filling, m_controls for enabling.
// textEdited fires for typing but not for setText, so Fill does not set off OnEdited.
QLineEdit* CQ2Config::AddEdit(int id, const char* name) {
    auto* edit = new QLineEdit();
    edit->setObjectName(QString::fromUtf8(name));
    m_edits[id] = edit;
    m_controls[id] = edit;
    connect(edit, &QLineEdit::textEdited, this,
            kv::ui::Guarded("Configure entry", [this, id] { OnEdited(id); }));
    return edit;
}

// clicked fires for the user's click and not for setChecked, so OnBox can put a box back, and Fill
// can set it, without starting the handler again. The argument is the state after the click.
QCheckBox* CQ2Config::AddCheck(int id, const char* name, const QString& text) {
    auto* box = new QCheckBox(text);
    box->setObjectName(QString::fromUtf8(name));
    m_checks[id] = box;
    m_controls[id] = box;
    connect(box, &QCheckBox::clicked, this,
            kv::ui::Guarded("Configure box", [this, id](bool checked) { OnBox(id, checked); }));
    return box;
}

// Creates all controls once, hidden ones included, because Exchange and Fill address them by id
// whether or not they are on screen.
void CQ2Config::BuildForm() {
    auto* identity = new QGroupBox(QStringLiteral("Identification"));
    auto* identityForm = new QFormLayout(identity);
    const std::pair<int, int> widths[] = {{1009, 8}, {1076, 16}, {1077, 32}};
    identityForm->addRow(QStringLiteral("Tag Name"), AddEdit(1009, "tagEdit"));
    identityForm->addRow(QStringLiteral("Descriptor"), AddEdit(1076, "descriptorEdit"));
    identityForm->addRow(QStringLiteral("Message"), AddEdit(1077, "messageEdit"));
    // Runs after the three edits are registered. The limit also cuts text set by the program, so
    // Fill shows at most 8 characters of a tag.
    for (const auto& [id, width] : widths) {
        m_edits[id]->setMaxLength(width);
    }
    identityForm->addRow(QStringLiteral("Date"), AddEdit(1011, "dateEdit"));
    identityForm->addRow(QStringLiteral("Final Assy Number"), AddEdit(1079, "assemblyEdit"));
    identityForm->addRow(QStringLiteral("Polling Address"), AddEdit(1080, "pollingEdit"));

    auto* errors = new QGroupBox(QStringLiteral("Position Fault Limits"));
    auto* errorsForm = new QFormLayout(errors);
    errorsForm->addRow(QStringLiteral("Position Error Band (%)"), AddEdit(1064, "errorBandEdit"));
    auto* time1Row = new QHBoxLayout();
    time1Row->addWidget(AddCheck(1074, "time1Box", QStringLiteral("Enable")));
    time1Row->addWidget(AddEdit(1065, "time1Edit"));
    errorsForm->addRow(QStringLiteral("Time 1 (s)"), time1Row);

    auto* characterization = new QGroupBox(QStringLiteral("Characterization"));
    auto* characterizationColumn = new QVBoxLayout(characterization);
    m_characterization = RadioGroup(this,
                                    {{1045, kCharacterizations[0]}, {1046, kCharacterizations[1]},
                                     {1047, kCharacterizations[2]}, {1048, kCharacterizations[3]},
                                     {kCustomRadio, kCharacterizations[4]},
                                     {1058, kCharacterizations[5]}},
                                    m_controls, characterizationColumn);
    connect(m_characterization, &QButtonGroup::idClicked, this,
            kv::ui::Guarded("Characterization", [this](int index) {
                // Position 4 opens the curve editor; the other characterizations are plain field
                // changes.
                if (index == kCustomRadio - kFirstCharacterization) {
                    OnCustom();
                } else {
                    OnChanged();
                }
            }));

    auto* air = new QGroupBox(QStringLiteral("Air Action"));
    auto* airColumn = new QVBoxLayout(air);
    // No click handler is connected, since Render keeps both radios disabled and Exchange does not
    // read them.
    m_airAction = RadioGroup(this, {{1054, "Air-to-Open"}, {1055, "Air-to-Close"}}, m_controls,
                             airColumn);

    auto* transfer = new QGroupBox(QStringLiteral("Bumpless Transfer"));
    auto* transferForm = new QFormLayout(transfer);
    transferForm->addRow(AddCheck(1056, "bumplessBox", QStringLiteral("Bumpless Transfer Enable")));
    // Kept as a member so that Render can hide it together with edit 1057.
    m_transferLabel = new QLabel(QStringLiteral("Transfer Time\n(sec/100%)"));
    transferForm->addRow(m_transferLabel, AddEdit(1057, "transferTimeEdit"));

    auto* limits = new QGroupBox(QStringLiteral("Limits"));
    auto* limitsGrid = new QGridLayout(limits);
    limitsGrid->addWidget(AddCheck(1068, "tightShutoffBox", QStringLiteral("Tight Shutoff Below (%)")), 0, 0);
    limitsGrid->addWidget(AddEdit(1069, "tightShutoffEdit"), 0, 1);
    limitsGrid->addWidget(AddCheck(1070, "lowerLimitBox", QStringLiteral("Position Lower Limit (%)")), 1, 0);
    limitsGrid->addWidget(AddEdit(1071, "lowerLimitEdit"), 1, 1);
    limitsGrid->addWidget(AddCheck(1072, "upperLimitBox", QStringLiteral("Position Upper Limit (%)")), 2, 0);
    limitsGrid->addWidget(AddEdit(1073, "upperLimitEdit"), 2, 1);
    // Both directions share the one rate edit, 1083, and its unit label.
    auto* rateRow = new QHBoxLayout();
    rateRow->addWidget(AddCheck(1081, "rateUpBox", QStringLiteral("UP")));
    rateRow->addWidget(AddCheck(1082, "rateDownBox", QStringLiteral("DOWN")));
    rateRow->addWidget(AddEdit(1083, "rateEdit"));
    m_rateLabel = new QLabel(QStringLiteral("(%/s)"));
    rateRow->addWidget(m_rateLabel);
    limitsGrid->addWidget(new QLabel(QStringLiteral("Position Rate Limits")), 3, 0);
    limitsGrid->addLayout(rateRow, 3, 1);

    auto* switches = new QGroupBox(QStringLiteral("Output Switches"));
    auto* switchGrid = new QGridLayout(switches);
    const int functionIds[] = {1344, 1345};
    // The value ids must stay consecutive: Exchange and Fill compute them as 1346 + s.
    const int valueIds[] = {1346, 1347};
    const std::pair<int, int> stateIds[] = {{1348, 1349}, {1350, 1351}};
    for (int s = 0; s < 2; ++s) {
        m_functions[s] = new QComboBox();
        m_functions[s]->setObjectName(QStringLiteral("switch%1Function").arg(s + 1));
        for (const char* item : kSwitchFunctions) {
            m_functions[s]->addItem(QString::fromUtf8(item));
        }
        m_controls[functionIds[s]] = m_functions[s];
        // activated reports the user's choice but not setCurrentIndex, so Fill does not count as a
        // change.
        connect(m_functions[s], &QComboBox::activated, this,
                kv::ui::Guarded("Switch function", [this] { OnChanged(); }));
        auto* states = new QHBoxLayout();
        states->addWidget(new QLabel(QStringLiteral("Normally")));
        // Closed is position 0 and Open is 1; that position is stored as the switch's normal
        // state.
        m_normalStates[s] = RadioGroup(this, {{stateIds[s].first, "Closed"}, {stateIds[s].second, "Open"}},
                                       m_controls, states);
        switchGrid->addWidget(new QLabel(QStringLiteral("Switch %1").arg(s + 1)), s, 0);
        switchGrid->addWidget(m_functions[s], s, 1);
        switchGrid->addWidget(AddEdit(valueIds[s], s == 0 ? "switch1Value" : "switch2Value"), s, 2);
        switchGrid->addLayout(states, s, 3);
    }

    auto* signal = new QGroupBox(QStringLiteral("Input Signal (mA)"));
    auto* signalGrid = new QGridLayout(signal);
    m_lowEnd = new QLabel();
    m_lowEnd->setObjectName(QStringLiteral("lowEndLabel"));
    m_highEnd = new QLabel();
    m_highEnd->setObjectName(QStringLiteral("highEndLabel"));
    signalGrid->addWidget(new QLabel(QStringLiteral("Low Input Signal ")), 0, 0);
    signalGrid->addWidget(AddEdit(1088, "lowSignalEdit"), 0, 1);
    signalGrid->addWidget(m_lowEnd, 0, 2);
    signalGrid->addWidget(new QLabel(QStringLiteral("High Input Signal")), 1, 0);
    signalGrid->addWidget(AddEdit(1089, "highSignalEdit"), 1, 1);
    signalGrid->addWidget(m_highEnd, 1, 2);

    // Controls the page keeps without showing them.
    auto* hidden = new QWidget();
    hidden->setObjectName(QStringLiteral("hiddenControls"));
    auto* hiddenColumn = new QVBoxLayout(hidden);
    // Although hidden, this edit and 1075 are read as numbers by Exchange, and an empty one would
    // fail the whole read. Fill therefore has to write them as well.
    hiddenColumn->addWidget(AddEdit(kTime2Edit, "time2Edit"));
    hiddenColumn->addWidget(AddCheck(1067, "time2Box", QStringLiteral("Enable")));
    hiddenColumn->addWidget(AddEdit(1075, "nearClosedEdit"));
    hiddenColumn->addWidget(AddCheck(1267, "overrideLimitsBox",
                                     QStringLiteral("Allow diagnostics to override limits")));
    hiddenColumn->addWidget(AddCheck(1222, "pressureRezeroBox",
                                     QStringLiteral("Automatic Pressure Rezero")));
    m_language = new QComboBox();
    m_language->setObjectName(QStringLiteral("languageCombo"));
    // The position is the language value. LoadDeviceValues sets a stored value of 2 or more back
    // to 0, so the two items here and kLanguages must change together.
    m_language->addItems({QStringLiteral("1. English"), QStringLiteral("2. French")});
    m_controls[1063] = m_language;
    m_pressureUnits = new QComboBox();
    m_pressureUnits->setObjectName(QStringLiteral("pressureUnitsCombo"));
    for (const char* unit : kPressureUnits) {
        m_pressureUnits->addItem(QString::fromUtf8(unit));
    }
    m_controls[1078] = m_pressureUnits;
    for (QComboBox* combo : {m_language, m_pressureUnits}) {
        hiddenColumn->addWidget(combo);
        connect(combo, &QComboBox::activated, this, kv::ui::Guarded("Configure list", [this] { OnChanged(); }));
    }
    m_acting = RadioGroup(this, {{1194, "Single Acting"}, {1195, "Double Acting"}}, m_controls,
                          hiddenColumn);
    m_buttonLock = RadioGroup(this, {{1050, "Lock 1"}, {1051, "Lock 2"}, {1052, "Lock 3"}, {1053, "Lock 4"}},
                              m_controls, hiddenColumn);
    auto* configureIO = new QPushButton(QStringLiteral("Configure I/O(&L)"));
    configureIO->setObjectName(QStringLiteral("configureIOButton"));
    m_controls[kConfigureIOButton] = configureIO;
    connect(configureIO, &QPushButton::clicked, this, kv::ui::Guarded("Configure I/O", [this] { OnConfigureIO(); }));
    auto* lockLocal = new QPushButton(QStringLiteral("Lock Local UI"));
    lockLocal->setObjectName(QStringLiteral("lockLocalUiButton"));
    m_controls[kLockLocalUiButton] = lockLocal;
    hiddenColumn->addWidget(configureIO);
    hiddenColumn->addWidget(lockLocal);
    // Hiding the container keeps its children off the screen, while Render can still enable and
    // disable them one by one.
    hidden->hide();
    // The characterization group is left out because it already has a handler that tells Custom
    // from the rest.
    for (QButtonGroup* group : {m_acting, m_buttonLock, m_normalStates[0], m_normalStates[1]}) {
        connect(group, &QButtonGroup::idClicked, this, kv::ui::Guarded("Configure choice", [this] { OnChanged(); }));
    }
    m_controls[1066]->setEnabled(false);
    m_controls[1067]->setEnabled(false);

    m_apply = new QPushButton(QStringLiteral("Apply"));
    m_apply->setObjectName(QStringLiteral("applyButton"));
    // Registered like the other controls, so Render enables Apply through ControlEnabled too.
    m_controls[kApplyButton] = m_apply;
    connect(m_apply, &QPushButton::clicked, this, kv::ui::Guarded("Apply", [this] { OnApplyButton(); }));

    auto* left = new QVBoxLayout();
    left->addWidget(identity);
    left->addWidget(errors);
    left->addWidget(transfer);
    left->addStretch();
    auto* middle = new QVBoxLayout();
    middle->addWidget(characterization);
    middle->addWidget(air);
    middle->addStretch();
    auto* right = new QVBoxLayout();
    right->addWidget(limits);
    right->addWidget(signal);
    right->addStretch();
    auto* columns = new QHBoxLayout();
    columns->addLayout(left);
    columns->addLayout(middle);
    columns->addLayout(right);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(m_apply);
    // The widgets were created without parents. Joining their layouts under this one, which sits
    // on the page, makes the page own them, so a new group box must be added to one of the
    // columns.
    auto* page = new QVBoxLayout(this);
    page->addLayout(columns);
    page->addWidget(switches);
    page->addLayout(buttons);
    page->addWidget(hidden);
    // Numbers need a short field; the identification texts keep their room.
    for (const auto& [id, edit] : m_edits) {
        if (!Contains(kTextIds, id)) {
            edit->setMaximumWidth(kNumberWidth);
        }
    }
}

// Reads the controls into a copy and commits it only when all numbers were readable, so a false
// result leaves the model untouched. The copy starts from the present values, which preserves
// members that have no control, such as the signal range ends.
bool CQ2Config::Exchange(bool quiet) {
    LegacyValues read = m_fields.Values();
    // The bounds matter for the read with messages; the quiet one just asks whether the text is a
    // finite number.
    const auto number = [quiet](QLineEdit* edit, double low, double high) -> std::optional<double> {
        const std::string text = edit->text().toStdString();
        if (quiet) {
            return QuietNumber(text);
        }
        const std::optional<float> value =
            kv::pallas::ExchangeFloat(text, static_cast<float>(low), static_cast<float>(high));
        return value ? std::optional<double>(*value) : std::nullopt;
    };
    // The quiet read accepts a whole number however it is written: "12.0" gives 12, "12.5" gives
    // nothing. The range is tested before the cast, because casting a double that does not fit is
    // undefined.
    const auto integer = [quiet](QLineEdit* edit, long long low, long long high) -> std::optional<long long> {
        const std::string text = edit->text().toStdString();
        if (quiet) {
            const auto value = QuietNumber(text);
            return value && *value == std::trunc(*value) && *value >= static_cast<double>(low) &&
                           *value <= static_cast<double>(high)
                       ? std::optional<long long>(static_cast<long long>(*value))
                       : std::nullopt;
        }
        return kv::pallas::ExchangeInteger(text, low, high);
    };
    for (const FloatField& f : kFloatFields) {
        const auto value = number(m_edits[f.id], -kAnyFloat, kAnyFloat);
        if (!value) {
            return false;
        }
        read.*f.member = static_cast<float>(*value);
    }
    for (int s = 0; s < 2; ++s) {
        // Read for both switches even when the device has none; Initialise sets those values to 0,
        // which Fill writes as readable numbers.
        const auto value = number(m_edits[1346 + s], -kAnyFloat, kAnyFloat);
        if (!value) {
            return false;
        }
        // The order is function, value, normal state. A list or group without a choice contributes
        // -1.
        read.outputs[static_cast<std::size_t>(s)] = {m_functions[s]->currentIndex(),
                                                     static_cast<float>(*value),
                                                     m_normalStates[s]->checkedId()};
    }
    // All three integers are read before any is tested, unlike the floats above, which stop at the
    // first bad entry.
    const auto speed = integer(m_edits[1057], -kAnyInteger, kAnyInteger);
    const auto polling = integer(m_edits[1080], -kAnyInteger, kAnyInteger);
    // The upper bound is 4294967295, more than an int holds, so this value is not narrowed when
    // stored below.
    const auto assembly = integer(m_edits[1079], 0, std::numeric_limits<std::uint32_t>::max());
    if (!speed || !polling || !assembly) {
        return false;
    }
    read.bumplessSpeed = static_cast<int>(*speed);
    read.pollingAddress = static_cast<int>(*polling);
    read.assemblyNumber = *assembly;
    for (const TextField& f : kTextFields) {
        read.*f.member = m_edits[f.id]->text().toStdString();
    }
    for (const FlagField& f : kFlagFields) {
        read.*f.member = m_checks[f.id]->isChecked();
    }
    read.characterization = m_characterization->checkedId();
    read.pressureUnits = m_pressureUnits->currentText().toStdString();
    // The single point where the values reach the model. The language follows separately because
    // it belongs to the extras.
    m_fields.Values() = read;
    m_fields.Extras().language = m_language->currentIndex();
    return true;
}

// Writes the model to the controls and finishes with Render. The handlers return at once while
// m_filling is set, so a refresh cannot be taken for user input.
void CQ2Config::Fill() {
    m_filling = true;
    const LegacyValues& v = m_fields.Values();
    for (const FloatField& f : kFloatFields) {
        // QString::number writes six significant digits by default, so 66.666664 is shown as
        // 66.6667.
        m_edits[f.id]->setText(QString::number(static_cast<double>(v.*f.member)));
    }
    for (int s = 0; s < 2; ++s) {
        const auto& output = v.outputs[static_cast<std::size_t>(s)];
        m_edits[1346 + s]->setText(QString::number(static_cast<double>(output.value)));
        // A function outside 0 to 7 leaves the list without a selection, just as Check leaves the
        // radios for an unknown state.
        m_functions[s]->setCurrentIndex(output.function);
        Check(m_normalStates[s], output.normalState);
    }
    m_edits[1057]->setText(QString::number(v.bumplessSpeed));
    m_edits[1080]->setText(QString::number(v.pollingAddress));
    m_edits[1079]->setText(QString::number(v.assemblyNumber));
    for (const TextField& f : kTextFields) {
        m_edits[f.id]->setText(QString::fromStdString(v.*f.member));
    }
    for (const FlagField& f : kFlagFields) {
        m_checks[f.id]->setChecked(v.*f.member);
    }
    Check(m_characterization, v.characterization);
    const JvpConfigureExtras& extras = m_fields.Extras();
    Check(m_airAction, extras.airAction);
    Check(m_acting, extras.acting);
    m_language->setCurrentIndex(extras.language);
    // The list is not editable, so a text that matches none of its items leaves the selection as
    // it was.
    m_pressureUnits->setCurrentText(QString::fromStdString(v.pressureUnits));
    m_lowEnd->setText(QString::fromStdString(extras.lowEnd));
    m_highEnd->setText(QString::fromStdString(extras.highEnd));
    m_filling = false;
    Render();
}

// Changes visibility and enabling, not values, so handlers can call it after any event. The
// transfer and rate labels follow the edits they describe.
void CQ2Config::Render() {
    for (const int id : kShownEdits) {
        m_edits[id]->setVisible(m_fields.EditShown(id));
    }
    m_transferLabel->setVisible(m_fields.EditShown(1057));
    m_rateLabel->setVisible(m_fields.EditShown(1083));
    for (const auto& [id, control] : m_controls) {
        // The air action is shown only; the custom radio is the one way to the curve editor.
        const bool displayOnly = id == 1054 || id == 1055 || id == 1194 || id == 1195;
        control->setEnabled(!displayOnly && m_fields.ControlEnabled(id));
    }
}

// The box has already changed when this runs, so Exchange reads the new state into the values. If
// another entry is unreadable, say "abc" in the error band, the message appears, the box flips
// back and the model stays as it was.
void CQ2Config::OnBox(int id, bool checked) {
    if (m_filling) {
        return;
    }
    m_quietExchange = false;
    if (!Exchange(false)) {
        // The box goes back to what the fields hold.
        m_checks[id]->setChecked(!checked);
        return;
    }
    // The handler works on the values just read: its change check must not read the edit it
    // is about to reset back from the control.
    m_holdValues = true;
    // Boxes that own an edit go to OnCheckBox, the two time boxes have their own rules, and the
    // rest, such as 1267, count as plain changes.
    if (Contains(kShowingBoxes, id)) {
        m_fields.OnCheckBox(id, checked);
    } else if (id == 1074) {
        m_fields.OnError1Enable(checked);
    } else if (id == 1067) {
        m_fields.OnError2Enable();
    } else {
        m_fields.OnFieldChanged();
    }
    // Released before Fill, which then brings the values the handler reset into their edits.
    m_holdValues = false;
    Fill();
}

// Typing in a shutoff, limit or rate edit first writes 0 to "Position Limits Protected", whatever
// has been typed. LoadDeviceValues derives the override box as the opposite of that value.
void CQ2Config::OnEdited(int id) {
    if (m_filling) {
        return;
    }
    if (Contains(kLimitEdits, id)) {
        kv::pallas::SetConfigNumber("Position Limits Protected", 0);
    }
    OnChanged();
}

// Shared by typing, lists and radios. The quiet flag is raised just around the model call, so
// reads made outside it keep their messages.
void CQ2Config::OnChanged() {
    if (m_filling) {
        return;
    }
    // Typing reads the entries without a message per keystroke; an entry that is no number yet
    // counts as a change.
    m_quietExchange = true;
    m_fields.OnFieldChanged();
    m_quietExchange = false;
    Render();
}

// The quiet flag is down here, so an exchange made while applying shows the number messages.
// Render follows because the model's state may have changed.
void CQ2Config::OnApplyButton() {
    const WaitCursor wait;
    m_fields.OnApply();
    Render();
}

// The model decides what the editor's result means and may fall back to OnFieldChanged. The quiet
// flag covers that check, so a half-typed number elsewhere raises no message.
void CQ2Config::OnCustom() {
    m_quietExchange = true;
    m_fields.OnCustom([this] { return kv::pallas::EditCustomCurve(this); });
    m_quietExchange = false;
    Render();
}

void CQ2Config::OnConfigureIO() {
    m_fields.OnConfigureIO();
    Render();
}

// May be called before the page is initialised: the model then just remembers the state, and the
// first Fill renders it.
void CQ2Config::EnableControls(bool enable) {
    m_fields.EnableControls(enable);
    if (m_fields.Initialised()) {
        Render();
    }
}

void CQ2Config::OnInitDialog() {
    // Hands the model its own present setting, so an EnableControls call made before the page was
    // created is kept. The values reach the controls through the show callback.
    m_fields.Initialise(m_fields.SetupEnabled());
}

bool CQ2Config::OnKillActive() {
    // With setup disabled the page can be left without validation; otherwise a failed validation
    // keeps the user on it.
    return !m_fields.SetupEnabled() || m_fields.ValidateEntries();
}

void CQ2Config::BuildToolsMenu(QMenu& tools) {
    kv::pallas::BuildStatusPageToolsMenu(tools, *this);
    // The entry to grey is found by its place, first in the menu. The test is needed because
    // front() on an empty list is undefined.
    if (!tools.actions().isEmpty()) {
        tools.actions().front()->setEnabled(!m_fields.UpdateConfiguredDataGreyed());
    }
}

void CQ2Config::FocusFirstField() {
    if (m_fields.Initialised()) {
        m_edits[1009]->setFocus();
    }
}

void CQ2Config::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    kv::pallas::BuildStatusPageToolsMenu(menu, *this);
    // The right-click menu holds Detach Trend and Help only.
    const QList<QAction*> actions = menu.actions();
    // actions is a copy of the menu's list, so removing an entry does not shift the positions
    // still to visit. The size test covers a menu with fewer than two entries.
    for (int i = 0; i < 2 && i < actions.size(); ++i) {
        menu.removeAction(actions[i]);
    }
    menu.exec(event->globalPos());
}

}  // namespace kv::jvp4000

/*
 * Presents the data base form in Qt widgets and hands the user's actions to DatabaseModel. The
 * constructor builds and numbers the widgets once; from then on the model's form is the master and
 * the widgets are a copy of it. An edit or an Apply goes through Run, which changes the model and
 * then has ShowForm write the whole form back into the widgets. The model calls back through
 * DatabaseHost to move the focus, and its Outcome decides whether the dialog closes. DoModal runs
 * the model's set-up first, because the model reads no device values without it.
 */
#include "database/CL1DatabaseDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <type_traits>

#include "database/DatabaseTables.h"
#include "sheet/LevelSheet.h"
#include "ui/ExceptionBoundary.h"
#include "ui/ModalRunner.h"

namespace kv::level38900 {

namespace {

// The list index is the device's byte, so the order is fixed: byte 3 shows "38902". The 11 entries
// cover bytes 0 to 10, in step with kDbLastChamberType in the model; a larger byte shows as the
// first entry.
constexpr const char* kDbChamberTypes[] = {"No Chamber", "38900", "38901", "38902",
                                           "38903",      "38904", "38905", "38906",
                                           "38907",      "38908", "38909"};
// Indexed by the device's byte as well, 0 to 12: byte 5 shows "Stainless/Stainless". A new entry
// needs kDbLastMaterial in the model raised with it, or its byte would show as the first entry.
constexpr const char* kDbMaterials[] = {
    "No Torque Tube",      "Inconel/Carbon",  "Inconel/Stainless", "Inconel/Special",
    "Stainless/Carbon",    "Stainless/Stainless", "Stainless/Special", "Monel/Carbon",
    "Monel/Stainless",     "Monel/Special",   "Special/Carbon",    "Special/Stainless",
    "Material Special"};
// The model turns these indexes into bytes with ForceFromIndex and ArmLengthFromIndex, so moving
// an entry would pair a text with another entry's byte.
constexpr const char* kDbForces[] = {"Non Standard", "1", "2", "4"};
constexpr const char* kDbArmLengths[] = {"Non Standard", "4\"", "8\"", "16\""};

// One check box or radio button. The row's place in its table counts as much as its fields,
// because it is the index used in the form.
struct DbSwitchRow {
    int id;
    const char* text;
    bool shown;  // the hidden ones keep what was read
};
// Row i is switch i of DatabaseForm::displacer, which the model packs into bit i. Extension Rod in
// row 3 is therefore bit 3, value 8; the control numbers play no part in that.
constexpr std::array<DbSwitchRow, kDbSwitches> kDbDisplacerRows = {{
    {1631, "With Displacer", true},
    {1642, "Non Standard", true},
    {1632, "Stainless", true},
    {1633, "Extension Rod", true},
}};
constexpr std::array<DbSwitchRow, kDbSwitches> kDbOptionRows = {{
    {1634, "Extension HT/LT", true},
    {1635, "Intrinsically Safe", false},
    {1588, "Flameproof", false},
    {1636, "Weatherproof", false},
}};
// The row number is what goes into DatabaseForm::chamberMaterial when a button is clicked.
constexpr std::array<DbSwitchRow, 4> kDbMaterialRows = {{
    {6636, "None", true},
    {6637, "Special Steel", true},
    {6638, "Carbon Steel", true},
    {6639, "Stainless Steel", true},
}};
// Control numbers are the keys of m_controls, so each must be used once; a second widget with the
// same number would replace the first in Control and FocusControl.
constexpr int kDbVolumeUnitsId = 1382;
constexpr int kDbWeightUnitsId = 1385;
constexpr int kDbHeightUnitsId = 1388;
constexpr int kDbDiameterLabelId = 1650;
constexpr int kDbChamberTypeId = 1392;
constexpr int kDbMaterialId = 1396;
constexpr int kDbForceId = 1397;
constexpr int kDbArmLengthId = 1401;
constexpr int kDbDrainId = 6640;
constexpr int kDbVentId = 6641;

QString DbText(const std::string& text) { return QString::fromStdString(text); }

template <std::size_t N>
void DbFillList(QComboBox& list, const char* const (&texts)[N]) {
    for (const char* text : texts) {
        list.addItem(QString::fromUtf8(text));
    }
}

// The list's entries again when they differ from `texts`.
void DbRefill(QComboBox& list, const std::vector<std::string>& texts) {
    // Comparing first matters because ShowForm runs after each edit: clearing a list drops its
    // selection and, in the editable height list, the text being typed.
    QStringList wanted;
    for (const std::string& text : texts) {
        wanted.append(DbText(text));
    }
    QStringList held;
    for (int i = 0; i < list.count(); ++i) {
        held.append(list.itemText(i));
    }
    if (held != wanted) {
        list.clear();
        list.addItems(wanted);
    }
}

// A unit list shows its entry; a unit it does not hold shows as text only.
void DbSelectUnit(QComboBox& list, const std::string& unit) {
    // findText gives -1 for a unit the device does not offer. Index -1 leaves nothing selected, so
    // the placeholder shows, and the form keeps its unit until the user picks another.
    const int index = list.findText(DbText(unit), Qt::MatchExactly);
    list.setPlaceholderText(index < 0 ? DbText(unit) : QString());
    list.setCurrentIndex(index);
}

void DbSetText(QLineEdit& edit, const std::string& text) {
    // setText moves the cursor to the end and drops the undo history. Without this test each
    // keystroke in the middle of a number would throw the cursor to its end, since ShowForm
    // follows every edit.
    if (edit.text() != DbText(text)) {
        edit.setText(DbText(text));
    }
}

}  // namespace

CL1DatabaseDlg::CL1DatabaseDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Database"));
    setObjectName(QStringLiteral("dialog%1").arg(IDD));
    // The widgets must exist before ShowForm, which uses their pointers without a null test.
    BuildLayout();
    ShowForm();
}

CL1DatabaseDlg::~CL1DatabaseDlg() = default;

// Gives a widget its object name and enters it in m_controls. The name is the widget's kind plus
// its number, so the Apply button with number 1 becomes "button1". The kind is settled at compile
// time from the widget's class. The map only refers to the widget; its Qt parent owns and deletes
// it. Returning the argument lets a builder create, number and store a widget in one statement.
template <class Widget>
Widget* CL1DatabaseDlg::Named(Widget* widget, int id) {
    const char* kind = "control";
    if constexpr (std::is_base_of_v<QLineEdit, Widget>) {
        kind = "edit";
    } else if constexpr (std::is_base_of_v<QComboBox, Widget>) {
        kind = "list";
    } else if constexpr (std::is_base_of_v<QCheckBox, Widget>) {
        kind = "check";
    } else if constexpr (std::is_base_of_v<QRadioButton, Widget>) {
        kind = "radio";
    } else if constexpr (std::is_base_of_v<QPushButton, Widget>) {
        kind = "button";
    } else if constexpr (std::is_base_of_v<QLabel, Widget>) {
        kind = "label";
    }
    widget->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(kind)).arg(id));
    m_controls[id] = widget;
    return widget;
}

// Two columns: displacer above chamber on the left, displacer type above the two option boxes on
// the right. The button row spans both.
void CL1DatabaseDlg::BuildLayout() {
    auto* layout = new QGridLayout(this);
    layout->addWidget(BuildDisplacerGroup(), 0, 0);
    layout->addWidget(BuildTypeGroup(), 0, 1);
    layout->addWidget(BuildChamberGroup(), 1, 0);
    auto* right = new QVBoxLayout;
    right->addWidget(BuildChamberOptionsGroup());
    right->addWidget(BuildOptionsGroup());
    right->addStretch();
    layout->addLayout(right, 1, 1);
    layout->addWidget(BuildButtons(), 2, 0, 1, 2);
}

QWidget* CL1DatabaseDlg::BuildDisplacerGroup() {
    auto* box = new QGroupBox(QStringLiteral("Displacer"), this);
    auto* grid = new QGridLayout(box);
    m_volume = Named(new QLineEdit(box), kDbVolumeEdit);
    m_volumeUnits = Named(new QComboBox(box), kDbVolumeUnitsId);
    m_weight = Named(new QLineEdit(box), kDbWeightEdit);
    m_weightUnits = Named(new QComboBox(box), kDbWeightUnitsId);
    m_height = Named(new QComboBox(box), kDbHeightList);
    m_height->setEditable(true);
    // Typed text must not become a list entry when Return is pressed, because the rows of this
    // list have to stay parallel to the model's heightEntries.
    m_height->setInsertPolicy(QComboBox::NoInsert);
    m_heightUnits = Named(new QComboBox(box), kDbHeightUnitsId);
    m_diameter = Named(new QLineEdit(box), kDbDiameterEdit);
    m_diameterLabel = Named(new QLabel(QStringLiteral("Displacer Diameter"), box), kDbDiameterLabelId);
    grid->addWidget(new QLabel(QStringLiteral("Displacer Volume"), box), 0, 0);
    grid->addWidget(m_volume, 0, 1);
    grid->addWidget(m_volumeUnits, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Displacer Weight"), box), 1, 0);
    grid->addWidget(m_weight, 1, 1);
    grid->addWidget(m_weightUnits, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Displacer Height"), box), 2, 0);
    grid->addWidget(m_height, 2, 1);
    grid->addWidget(m_heightUnits, 2, 2);
    grid->addWidget(m_diameterLabel, 3, 0);
    grid->addWidget(m_diameter, 3, 1);
    ConnectEdit(m_volume, &DatabaseForm::volume);
    ConnectEdit(m_weight, &DatabaseForm::weight);
    ConnectEdit(m_diameter, &DatabaseForm::diameter);
    ConnectUnitList(m_volumeUnits, &DatabaseForm::volumeUnit);
    ConnectUnitList(m_weightUnits, &DatabaseForm::weightUnit);
    connect(m_height, &QComboBox::activated, this, [this](int index) {
        Run("Displacer Height", [this, index] {
            // A row number is not a table entry. When inches are not offered, row 0 stands for
            // entry kInchHeightEntries, so the model has to be given the value found in
            // heightEntries.
            const std::vector<int>& entries = m_model.Lists().heightEntries;
            if (index >= 0 && index < static_cast<int>(entries.size())) {
                m_model.OnHeightSelChange(entries[static_cast<std::size_t>(index)]);
            }
        });
    });
    // Typing changes the text alone. The entry, the unit and the custom flag stay as the last pick
    // or the last read left them.
    connect(m_height->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        Run("Displacer Height", [this, &text] {
            m_model.Edit().heightText = text.toStdString();
            m_model.SetModified();
        });
    });
    return box;
}

QWidget* CL1DatabaseDlg::BuildTypeGroup() {
    auto* box = new QGroupBox(QStringLiteral("Displacer Type"), this);
    auto* column = new QVBoxLayout(box);
    for (std::size_t i = 0; i < kDbSwitches; ++i) {
        const DbSwitchRow& row = kDbDisplacerRows[i];
        m_displacer[i] = Named(new QCheckBox(QString::fromUtf8(row.text), box), row.id);
        column->addWidget(m_displacer[i]);
        // With Displacer has its own handler because switching it off also clears the other three
        // switches; those just store their bit.
        if (i == static_cast<std::size_t>(DbDisplacer::WithDisplacer)) {
            connect(m_displacer[i], &QCheckBox::clicked, this,
                    [this] { Run("With Displacer", [this] { m_model.OnWithDisplacer(); }); });
        } else {
            ConnectSwitch(m_displacer[i], &DatabaseForm::displacer, i);
        }
    }
    column->addStretch();
    return box;
}

QWidget* CL1DatabaseDlg::BuildChamberGroup() {
    auto* box = new QGroupBox(QStringLiteral("Torque Tube and Chamber"), this);
    auto* grid = new QGridLayout(box);
    m_chamberType = Named(new QComboBox(box), kDbChamberTypeId);
    DbFillList(*m_chamberType, kDbChamberTypes);
    m_material = Named(new QComboBox(box), kDbMaterialId);
    DbFillList(*m_material, kDbMaterials);
    m_force = Named(new QComboBox(box), kDbForceId);
    DbFillList(*m_force, kDbForces);
    m_armLength = Named(new QComboBox(box), kDbArmLengthId);
    DbFillList(*m_armLength, kDbArmLengths);
    const std::pair<const char*, QComboBox*> rows[] = {{"Chamber Type", m_chamberType},
                                                       {"Torque Tube Matl.", m_material},
                                                       {"Torque Tube Force", m_force},
                                                       {"Arm Length", m_armLength}};
    int row = 0;
    // The labels and lists are laid out from one table, so the order here is the order on screen;
    // the control numbers and form fields are tied to the lists separately.
    for (const auto& [label, list] : rows) {
        grid->addWidget(new QLabel(QString::fromUtf8(label), box), row, 0);
        grid->addWidget(list, row++, 1);
    }
    ConnectList(m_chamberType, &DatabaseForm::chamberType);
    ConnectList(m_material, &DatabaseForm::material);
    ConnectList(m_force, &DatabaseForm::forceIndex);
    ConnectList(m_armLength, &DatabaseForm::armLengthIndex);
    return box;
}

QWidget* CL1DatabaseDlg::BuildChamberOptionsGroup() {
    auto* box = new QGroupBox(QStringLiteral("Chamber Options"), this);
    auto* column = new QVBoxLayout(box);
    // A QButtonGroup is exclusive by default, so one click unchecks the other buttons. The ids are
    // the row numbers and arrive unchanged in idClicked.
    auto* group = new QButtonGroup(box);
    for (std::size_t i = 0; i < kDbMaterialRows.size(); ++i) {
        const DbSwitchRow& row = kDbMaterialRows[i];
        m_chamberMaterial[i] = Named(new QRadioButton(QString::fromUtf8(row.text), box), row.id);
        group->addButton(m_chamberMaterial[i], static_cast<int>(i));
        column->addWidget(m_chamberMaterial[i]);
    }
    connect(group, &QButtonGroup::idClicked, this, [this](int index) {
        Run("Chamber Options", [this, index] {
            m_model.Edit().chamberMaterial = index;
            m_model.SetModified();
        });
    });
    m_drain = Named(new QCheckBox(QStringLiteral("Drain"), box), kDbDrainId);
    m_vent = Named(new QCheckBox(QStringLiteral("Vent"), box), kDbVentId);
    for (QCheckBox* check : {m_drain, m_vent}) {
        // Hidden: they carry the device's bits through an Apply.
        check->hide();
        column->addWidget(check);
        // One handler serves both boxes and tells them apart by pointer.
        connect(check, &QCheckBox::clicked, this, [this, check](bool on) {
            Run("Chamber Options", [this, check, on] {
                (check == m_drain ? m_model.Edit().drain : m_model.Edit().vent) = on;
                m_model.SetModified();
            });
        });
    }
    return box;
}

QWidget* CL1DatabaseDlg::BuildOptionsGroup() {
    auto* box = new QGroupBox(QStringLiteral("Options"), this);
    auto* column = new QVBoxLayout(box);
    for (std::size_t i = 0; i < kDbSwitches; ++i) {
        const DbSwitchRow& row = kDbOptionRows[i];
        m_options[i] = Named(new QCheckBox(QString::fromUtf8(row.text), box), row.id);
        column->addWidget(m_options[i]);
        // Hiding a box takes it off the screen only. ShowForm still sets it from the form and the
        // model still packs its bit, so a hidden option is written back as it was read.
        m_options[i]->setVisible(row.shown);
        ConnectSwitch(m_options[i], &DatabaseForm::options, i);
    }
    return box;
}

QWidget* CL1DatabaseDlg::BuildButtons() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    m_apply = Named(new QPushButton(QStringLiteral("&Apply"), row), kApplyId);
    auto* cancel = Named(new QPushButton(QStringLiteral("&Cancel"), row), kCancelId);
    // Disabled until the model reports a change; ShowForm sets it from the model's enables from
    // then on.
    m_apply->setEnabled(false);
    m_apply->setDefault(true);
    layout->addWidget(m_apply);
    layout->addWidget(cancel);
    connect(m_apply, &QPushButton::clicked, this, [this] {
        // Stay is the starting value, so an Apply that Run skips, or one that does not finish,
        // leaves the dialog open.
        DatabaseModel::Outcome outcome = DatabaseModel::Outcome::Stay;
        Run("Apply", [this, &outcome] { outcome = m_model.OnOK(); });
        if (outcome == DatabaseModel::Outcome::Close) {
            // The model has already decided to close and has dropped its edits, so reject, which
            // would ask OnCancel, is passed by.
            CloseAsCancel();
        }
    });
    connect(cancel, &QPushButton::clicked, this, &CL1DatabaseDlg::reject);
    return row;
}

// textEdited reports the user's typing only. The setText calls in ShowForm do not raise it, so
// showing a value never marks the form as changed. The text is stored as typed; the model reads it
// as a number when Apply is pressed.
void CL1DatabaseDlg::ConnectEdit(QLineEdit* edit, std::string DatabaseForm::*field) {
    connect(edit, &QLineEdit::textEdited, this, [this, field](const QString& text) {
        Run("Database entry", [this, field, &text] {
            m_model.Edit().*field = text.toStdString();
            m_model.SetModified();
        });
    });
}

// activated also fires when the user picks the entry already shown. That enables Apply, but the
// model compares with the device's values before it writes anything.
void CL1DatabaseDlg::ConnectList(QComboBox* list, int DatabaseForm::*field) {
    connect(list, &QComboBox::activated, this, [this, field](int index) {
        Run("Database list", [this, field, index] {
            m_model.Edit().*field = index;
            m_model.SetModified();
        });
    });
}

// The text is stored, not the index: the list holds only the units the device offers, so the same
// row can mean different units on different devices.
void CL1DatabaseDlg::ConnectUnitList(QComboBox* list, std::string DatabaseForm::*field) {
    connect(list, &QComboBox::activated, this, [this, list, field](int index) {
        Run("Database units", [this, list, field, index] {
            m_model.Edit().*field = list->itemText(index).toStdString();
            m_model.SetModified();
        });
    });
}

// The member pointer chooses the displacer or the option switches, and bit is the place in that
// array.
void CL1DatabaseDlg::ConnectSwitch(QCheckBox* check,
                                   std::array<bool, kDbSwitches> DatabaseForm::*group,
                                   std::size_t bit) {
    connect(check, &QCheckBox::clicked, this, [this, group, bit](bool on) {
        Run("Database option", [this, group, bit, on] {
            (m_model.Edit().*group)[bit] = on;
            m_model.SetModified();
        });
    });
}

void CL1DatabaseDlg::Run(const char* what, const std::function<void()>& action) {
    // Signals raised while ShowForm fills the widgets are not the user's, and letting them through
    // would write half-shown values back into the model.
    if (m_showing) {
        return;
    }
    kv::ui::RunGuarded(what, action);
    // The whole form is shown again because one action can change several controls. Picking a
    // height entry, for example, also sets the height unit, shows or hides the diameter and
    // enables Apply.
    ShowForm();
}

int CL1DatabaseDlg::DoModal() {
    // Set-up comes before ShowForm so that the first picture already has the device's values, the
    // offered units and the right enables.
    kv::ui::RunGuarded("Database", [this] { m_model.OnInitDialog(); });
    ShowForm();
    kv::ui::RunModal(*this);
    return QDialog::Rejected;
}

void CL1DatabaseDlg::ShowLists() {
    const DatabaseLists& lists = m_model.Lists();
    DbRefill(*m_volumeUnits, lists.volumeUnits);
    DbRefill(*m_weightUnits, lists.weightUnits);
    DbRefill(*m_heightUnits, lists.heightUnits);
    std::vector<std::string> heights;
    for (const int entry : lists.heightEntries) {
        // Each entry is an index into the standard height table, and the list is filled in the
        // same order, which is what the height handler relies on.
        heights.emplace_back(StandardHeightTexts()[static_cast<std::size_t>(entry)]);
    }
    DbRefill(*m_height, heights);
}

void CL1DatabaseDlg::ShowForm() {
    // Blocks Run until the last line of this method has cleared it again.
    m_showing = true;
    // The lists come first: the selections below are looked up in them, and refilling a list
    // afterwards would lose its selection.
    ShowLists();
    const DatabaseForm& f = m_model.Form();
    DbSetText(*m_volume, f.volume);
    DbSetText(*m_weight, f.weight);
    DbSetText(*m_diameter, f.diameter);
    DbSelectUnit(*m_volumeUnits, f.volumeUnit);
    DbSelectUnit(*m_weightUnits, f.weightUnit);
    DbSelectUnit(*m_heightUnits, f.heightUnit);
    const std::vector<int>& entries = m_model.Lists().heightEntries;
    const auto at = std::find(entries.begin(), entries.end(), f.heightEntry);
    // Turns a table entry back into a row. An entry of -1 is not in the vector, so nothing is
    // selected and the text alone shows the height.
    m_height->setCurrentIndex(at != entries.end() ? static_cast<int>(at - entries.begin()) : -1);
    // Must follow setCurrentIndex, which puts the selected row's text, or nothing, into the line
    // edit and would overwrite a typed height.
    DbSetText(*m_height->lineEdit(), f.heightText);
    // The diameter belongs to a custom height only; for a standard height the model stores 0 for
    // it.
    m_diameter->setVisible(f.customHeight);
    m_diameterLabel->setVisible(f.customHeight);
    for (std::size_t i = 0; i < kDbSwitches; ++i) {
        m_displacer[i]->setChecked(f.displacer[i]);
        m_options[i]->setChecked(f.options[i]);
    }
    m_chamberType->setCurrentIndex(f.chamberType);
    m_material->setCurrentIndex(f.material);
    m_force->setCurrentIndex(f.forceIndex);
    m_armLength->setCurrentIndex(f.armLengthIndex);
    // An index outside the four rows leaves the radio buttons as they are.
    if (f.chamberMaterial >= 0 && f.chamberMaterial < static_cast<int>(m_chamberMaterial.size())) {
        m_chamberMaterial[static_cast<std::size_t>(f.chamberMaterial)]->setChecked(true);
    }
    m_drain->setChecked(f.drain);
    m_vent->setChecked(f.vent);

    const DatabaseEnables& e = m_model.Enables();
    for (QWidget* widget : std::initializer_list<QWidget*>{
             m_volume, m_volumeUnits, m_weight, m_weightUnits, m_height, m_diameter,
             m_displacer[0], m_chamberType, m_material, m_force, m_armLength, m_drain, m_vent}) {
        widget->setEnabled(e.editing);
    }
    for (QCheckBox* check : m_options) {
        check->setEnabled(e.editing);
    }
    for (QRadioButton* radio : m_chamberMaterial) {
        radio->setEnabled(e.editing);
    }
    // Starts at 1 because With Displacer itself follows the general editing flag above. The other
    // three need editing allowed and With Displacer on.
    for (std::size_t i = 1; i < kDbSwitches; ++i) {
        m_displacer[i]->setEnabled(e.displacerOptions);
    }
    // The height unit cannot be chosen by hand: it comes from the device or from the height entry
    // picked.
    m_heightUnits->setEnabled(false);
    m_apply->setEnabled(e.apply);
    m_showing = false;
}

QWidget* CL1DatabaseDlg::Control(int id) const {
    const auto it = m_controls.find(id);
    return it != m_controls.end() ? it->second : nullptr;
}

// Called by the model when it refuses an entry. The text is selected so that the user's next
// keystroke replaces it. An unknown number is ignored.
void CL1DatabaseDlg::FocusControl(int id) {
    QWidget* control = Control(id);
    if (control == nullptr) {
        return;
    }
    control->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->selectAll();
    } else if (auto* list = qobject_cast<QComboBox*>(control); list != nullptr && list->isEditable()) {
        list->lineEdit()->selectAll();
    }
}

// Does not go through Run, so the widgets are not written again; when the model answers Stay, the
// user's entries remain as shown.
void CL1DatabaseDlg::reject() {
    DatabaseModel::Outcome outcome = DatabaseModel::Outcome::Stay;
    kv::ui::RunGuarded("Cancel", [this, &outcome] { outcome = m_model.OnCancel(); });
    if (outcome == DatabaseModel::Outcome::Close) {
        CloseAsCancel();
    }
}

void CL1DatabaseDlg::CloseAsCancel() {
    // The qualified call reaches the base class directly. A plain reject() would come back to the
    // override and ask the model again.
    QDialog::reject();
}

void CL1DatabaseDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        kv::ui::RunGuarded("Database help", [this] { ShowHelp(); });
        return;
    }
    // QDialog handles the other keys: Esc ends in reject, and Return presses the default button,
    // Apply.
    QDialog::keyPressEvent(event);
}

void CL1DatabaseDlg::ShowHelp() {
    // A handler given to SetHelp has priority over the sheet; with neither present, F1 does
    // nothing.
    if (m_showHelp) {
        m_showHelp(kDbHelpContext);
    } else if (g_pBaseSheet != nullptr) {
        g_pBaseSheet->ShowHelp(kDbHelpContext);
    }
}

}  // namespace kv::level38900

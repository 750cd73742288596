/*
 * Builds the controls of the page in two columns and serves as the view of the GlmxDataBaseModel
 * it owns. A user's action reaches the model only as a bare notice through OnChange; the model
 * fetches the entries itself with ReadValues and fills the controls with ShowValues. While
 * ShowValues runs, m_showing holds back such notices. The box builders create the edits, check
 * boxes and radios that the constructor connects afterwards, so they have to run before the
 * connections are made.
 */
#include "configure/GlmxDataBasePage.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "helpers/NumericEntry.h"
#include "positioner/ConfigurePageParts.h"
#include "sheet/GlmxTagDataBox.h"
#include "startup/GlmxGlobals.h"
#include "ui/ExceptionBoundary.h"

namespace kv::glmx {

namespace {

namespace ak = kv::appkit;

// fromStdString reads UTF-8 and toStdString in ReadValues writes it, so texts pass between model
// and controls unchanged.
QString DbPageText(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

// The drop lists, Drain and Vent are created in the initialiser list because the box builders only
// place them. The edits, the two check arrays and m_steel are still null at that point and are
// filled by the builders called in the body.
GlmxDataBasePage::GlmxDataBasePage(GlmxPages& pages)
    : GlmxDataPage(QStringLiteral("Configuration Data Base"), "configurationDataBasePage", pages,
                   kDataBaseHelpContext),
      m_model(std::make_unique<GlmxDataBaseModel>(*this)),
      m_volumeUnit(GlmxDropList("volumeUnits", GlmxDataBaseLists::VolumeUnits())),
      m_weightUnit(GlmxDropList("weightUnits", GlmxDataBaseLists::WeightUnits())),
      m_heightUnit(GlmxDropList("heightUnits", GlmxDataBaseLists::HeightUnits())),
      m_chamber(GlmxDropList("chamberType", GlmxDataBaseLists::Chambers())),
      m_material(GlmxDropList("torqueTubeMaterial", GlmxDataBaseLists::Materials())),
      m_force(GlmxDropList("torqueTubeForce", GlmxDataBaseLists::Forces())),
      m_arm(GlmxDropList("armLength", GlmxDataBaseLists::ArmLengths())),
      m_drain(ak::ConfigureCheck("Drain", "drain")),
      m_vent(ak::ConfigureCheck("Vent", "vent")),
      m_tagData(new GlmxTagDataBox()) {
    // Starts disabled; as one of DataControls() the list follows the editing state from the first
    // EnableDataControls on.
    m_chamber->setEnabled(false);

    auto* left = new QVBoxLayout();
    left->addWidget(m_tagData);
    left->addWidget(DisplacerBox());
    left->addStretch(1);
    auto* right = new QVBoxLayout();
    right->addWidget(InstallationBox());
    right->addWidget(ChecksBox("Displacer Type", "displacerType", m_displacer,
                               {"With Displacer", "Non Standard", "Stainless", "Extension Rod"}));
    right->addWidget(ChecksBox("Options", "options", m_options,
                               {"Extension", "Intrinsically Safe", "Flameproof", "Weatherproof"}));
    right->addWidget(ChamberOptionsBox());
    right->addStretch(1);
    auto* columns = new QHBoxLayout();
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    // Constructing this layout with the page installs it there, and through it the boxes added to
    // the nested layouts become children of the page, which then deletes them.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addLayout(BottomRow());

    // Takes no arguments, so one lambda fits signals with different parameters. Exceptions must
    // not pass from a slot into Qt's event handling, which is why the call goes through
    // RunGuarded.
    const auto changed = [this] {
        if (!m_showing) {
            kv::ui::RunGuarded("Configuration Data Base", [this] { m_model->OnChange(); });
        }
    };
    // textEdited, activated, clicked and idClicked report user actions, not setText,
    // setCurrentIndex or setChecked. Signals such as textChanged would also fire while the page is
    // being filled and leave m_showing as the only guard.
    for (QLineEdit* edit : m_dimensions) {
        connect(edit, &QLineEdit::textEdited, this, changed);
    }
    // activated is also emitted when the user picks the item already selected, so Apply can come
    // on without a real difference; IsModified compares the values themselves.
    for (QComboBox* list :
         {m_arm, m_chamber, m_heightUnit, m_volumeUnit, m_weightUnit, m_force, m_material}) {
        connect(list, &QComboBox::activated, this, changed);
    }
    for (const std::array<QCheckBox*, 4>* checks : {&m_displacer, &m_options}) {
        for (QCheckBox* check : *checks) {
            connect(check, &QCheckBox::clicked, this, changed);
        }
    }
    for (QCheckBox* check : {m_drain, m_vent}) {
        connect(check, &QCheckBox::clicked, this, changed);
    }
    // m_steel is null until ChamberOptionsBox has run, so this connection can't move above the
    // layout code.
    connect(m_steel, &QButtonGroup::idClicked, this, changed);
    connect(ApplyButton(), &QPushButton::clicked, this, [this] { OnApplyButton(); });
}

GlmxDataBasePage::~GlmxDataBasePage() = default;

QGroupBox* GlmxDataBasePage::DisplacerBox() {
    auto* box = new QGroupBox(QStringLiteral("Displacer"));
    auto* grid = new QGridLayout(box);
    // In the order of GlmxDimension, since the loop stores each edit at its index and ReadValues,
    // ShowValues and RefuseNumber look it up by the same number.
    const std::pair<const char*, const char*> edits[] = {
        {"Displacer Volume", "displacerVolume"},
        {"Displacer Weight", "displacerWeight"},
        {"Displacer Height", "displacerHeight"},
        {"Displacer Diameter", "displacerDiameter"}};
    for (std::size_t i = 0; i < m_dimensions.size(); ++i) {
        m_dimensions[i] = ak::ConfigureEdit(edits[i].second);
        grid->addWidget(new QLabel(QString::fromUtf8(edits[i].first)), static_cast<int>(i), 0);
        grid->addWidget(m_dimensions[i], static_cast<int>(i), 1);
    }
    // The four edits fill rows 0 to 3, so the unit rows are fixed at 4 to 6; a further dimension
    // would have to shift them.
    grid->addWidget(new QLabel(QStringLiteral("Volume Units")), 4, 0);
    grid->addWidget(m_volumeUnit, 4, 1);
    grid->addWidget(new QLabel(QStringLiteral("Weight Units")), 5, 0);
    grid->addWidget(m_weightUnit, 5, 1);
    grid->addWidget(new QLabel(QStringLiteral("Height Units")), 6, 0);
    grid->addWidget(m_heightUnit, 6, 1);
    return box;
}

QGroupBox* GlmxDataBasePage::InstallationBox() {
    auto* box = new QGroupBox(QStringLiteral("Installation"));
    auto* grid = new QGridLayout(box);
    int row = 0;
    // The pairs must share one type, a const char* and a QComboBox*, for the braced list to be
    // deduced. The row counter follows the list, so a new entry needs no other change here.
    for (const auto& [text, list] :
         {std::pair{"Chamber Type", m_chamber}, std::pair{"Torque Tube Matl.", m_material},
          std::pair{"Torque Tube Force", m_force}, std::pair{"Arm Length", m_arm}}) {
        grid->addWidget(new QLabel(QString::fromUtf8(text)), row, 0);
        grid->addWidget(list, row, 1);
        ++row;
    }
    return box;
}

// Fills `checks` in the order of `texts`, and that position becomes the bit number in the model's
// bytes: "Stainless" at index 2 is bit 2 of ConfigData5. At most four texts may be passed, because
// the array has four places and the loop doesn't check.
QGroupBox* GlmxDataBasePage::ChecksBox(const char* title, const char* name,
                                       std::array<QCheckBox*, 4>& checks,
                                       std::initializer_list<const char*> texts) {
    auto* box = new QGroupBox(QString::fromUtf8(title));
    box->setObjectName(QString::fromUtf8(name));
    auto* grid = new QGridLayout(box);
    std::size_t i = 0;
    for (const char* text : texts) {
        const std::string checkName = std::string(name) + std::to_string(i);
        checks[i] = ak::ConfigureCheck(text, checkName.c_str());
        // Two boxes to a row: index 3 goes to row 1, column 1.
        grid->addWidget(checks[i], static_cast<int>(i / 2), static_cast<int>(i % 2));
        ++i;
    }
    return box;
}

// The order of the texts has to match chamberOption, where 0, 1 and 2 stand for the steel codes 1,
// 2 and 4 in DbSteelCode. The group comes back in m_steel, which ReadValues and DataControls use
// later.
QGroupBox* GlmxDataBasePage::ChamberOptionsBox() {
    QGroupBox* box = ak::RadioGroupBox("Chamber Options", "chamberSteel", m_steel,
                                       {"Special Steel", "Carbon Steel", "Stainless Steel"});
    // The group's own layout holds the radios; Drain and Vent follow them.
    box->layout()->addWidget(m_drain);
    box->layout()->addWidget(m_vent);
    return box;
}

// Gathers what may be changed only while editing. Apply is left out because it has its own rule in
// the model, and the tag data box because it only displays.
std::vector<QWidget*> GlmxDataBasePage::DataControls() const {
    std::vector<QWidget*> controls = {m_chamber,    m_force,      m_material, m_arm, m_heightUnit,
                                      m_volumeUnit, m_weightUnit, m_drain,    m_vent};
    controls.insert(controls.end(), m_dimensions.begin(), m_dimensions.end());
    controls.insert(controls.end(), m_displacer.begin(), m_displacer.end());
    controls.insert(controls.end(), m_options.begin(), m_options.end());
    for (QAbstractButton* radio : m_steel->buttons()) {
        controls.push_back(radio);
    }
    return controls;
}

void GlmxDataBasePage::OnInitDialog() {
    m_model->OnInitDialog();
}

void GlmxDataBasePage::OnApplyButton() {
    kv::ui::RunGuarded("Apply", [this] { m_model->OnApply(); });
}

GlmxDataBaseValues GlmxDataBasePage::ReadValues(const GlmxDataBaseValues& values) {
    // Starting from the values passed in gives fields without a usable control state something to
    // fall back on.
    GlmxDataBaseValues v = values;
    for (std::size_t i = 0; i < kGlmxDimensions; ++i) {
        v.dimensions[i] = m_dimensions[i]->text().toStdString();
    }
    v.volumeUnit = m_volumeUnit->currentText().toStdString();
    v.weightUnit = m_weightUnit->currentText().toStdString();
    v.heightUnit = m_heightUnit->currentText().toStdString();
    // currentIndex is -1 when nothing is selected; the lower bound turns that into item 0, so the
    // model receives an index its lists contain.
    v.chamber = std::max(m_chamber->currentIndex(), 0);
    v.material = std::max(m_material->currentIndex(), 0);
    v.force = std::max(m_force->currentIndex(), 0);
    v.arm = std::max(m_arm->currentIndex(), 0);
    for (std::size_t i = 0; i < 4; ++i) {
        v.displacer[i] = m_displacer[i]->isChecked();
        v.options[i] = m_options[i]->isChecked();
    }
    // With no radio checked, the option passed in by the caller is kept.
    v.chamberOption = ak::CheckedRadioOr(*m_steel, v.chamberOption);
    v.drain = m_drain->isChecked();
    v.vent = m_vent->isChecked();
    return v;
}

void GlmxDataBasePage::ShowValues(const GlmxDataBaseValues& v) {
    // Raised for the whole filling, so that the `changed` handler ignores anything the controls
    // emit meanwhile and Apply does not turn on for values the user never touched.
    m_showing = true;
    for (std::size_t i = 0; i < kGlmxDimensions; ++i) {
        m_dimensions[i]->setText(DbPageText(v.dimensions[i]));
    }
    // Units are selected by text, whereas the lists below use indexes, because the model holds
    // units as formatted names and the other choices as item numbers.
    GlmxSelectText(*m_volumeUnit, v.volumeUnit);
    GlmxSelectText(*m_weightUnit, v.weightUnit);
    GlmxSelectText(*m_heightUnit, v.heightUnit);
    m_chamber->setCurrentIndex(v.chamber);
    m_material->setCurrentIndex(v.material);
    m_force->setCurrentIndex(v.force);
    m_arm->setCurrentIndex(v.arm);
    for (std::size_t i = 0; i < 4; ++i) {
        m_displacer[i]->setChecked(v.displacer[i]);
        m_options[i]->setChecked(v.options[i]);
    }
    ak::CheckRadio(*m_steel, v.chamberOption);
    m_drain->setChecked(v.drain);
    m_vent->setChecked(v.vent);
    m_showing = false;
}

void GlmxDataBasePage::ShowInfo(const GlmxTagData& info) {
    m_tagData->Show(info);
}

void GlmxDataBasePage::EnableDataControls(bool editing) {
    for (QWidget* control : DataControls()) {
        control->setEnabled(editing);
    }
}

void GlmxDataBasePage::EnableApply(bool enable) {
    ApplyButton()->setEnabled(enable);
}

void GlmxDataBasePage::RefuseNumber(GlmxDimension dimension) {
    // The enumerator's value is the edit's index, so GlmxDimension::Height, 2, leads to the
    // displacerHeight edit.
    ak::RefuseEntry(*m_dimensions[static_cast<std::size_t>(dimension)],
                    kv::devframework::kNumberEntryMessage, kProgramTitle);
}

}  // namespace kv::glmx

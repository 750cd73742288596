/*
 * Builds the page's controls once, in the constructor, and afterwards moves values between them
 * and the model. UpdateData reads the entries and the direction into the model, and ShowModel
 * writes the model's state back to the controls. Commands that need the entries run UpdateData
 * first and are skipped when it fails. The two directions share m_entryShown and m_directionShown,
 * which record what model and controls last agreed on, so a refresh does not wipe out text still
 * being typed. OnInitDialog must initialise the model before anything is shown from it.
 */
#include "diagnostics/CDiagnosticsPage.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

#include "diagnostics/DiagDevice.h"
#include "diagnostics/DiagnosticsHost.h"
#include "diagnostics/DiagnosticsPageModel.h"
#include "diagnostics/DiagnosticsState.h"
#include "dialogs/DialogBase.h"
#include "kv/platform/Notifier.h"
#include "ui/ColorRef.h"
#include "ui/ExceptionBoundary.h"
#include "ui/LabelControl.h"

namespace kv::appkit {

namespace {

// One radio button of the test box. A row's position in the table is also the button's index in
// m_tests.
struct TestButton {
    int id;
    const char* text;
    DiagTestChoice choice;
};
// StandardSignature has no row of its own; SelectChoiceButton shows it on the Response Test radio.
constexpr std::array<TestButton, 5> kTestButtons{{
    {1030, "Response Test", DiagTestChoice::ResponseTest},
    {1041, "Step Test", DiagTestChoice::StepTest},
    {1042, "Ramp Test", DiagTestChoice::RampTest},
    {1043, "Extended Act. Sig.", DiagTestChoice::ExtendedSignature},
    {1044, "JMZ Test", DiagTestChoice::JmzTest},
}};
// A position in kTestButtons, like kExtendedButton, kResponseButton and kRampButton below.
// Reordering the table means changing these too, or ShowModel would caption, hide or disable the
// wrong radio.
constexpr std::size_t kJmzButton = 4;
// Entries in the model's order: first, second, third, step size, sample rate.
constexpr std::array<int, 5> kEntryIds{1031, 1032, 1033, 1034, 1045};
// Same order as kEntryIds, because BuildEntries pairs label and edit by index.
constexpr std::array<int, 5> kEntryLabelIds{1035, 1036, 1037, 1038, 1046};
// The index is the model's direction value: 0 is One Way, 1 is Two Way.
constexpr std::array<int, 2> kDirectionIds{1039, 1040};

// A captioned read-only edit of the Device box. Counters leave `variable` null because their text
// comes from the model's Counters(), not from a device variable.
struct Field {
    int id;
    const char* label;
    const char* variable;  // identity fields: the device variable shown
};
// ShowIdentity lists the DiagIdentity texts in this same order; change both together.
constexpr std::array<Field, 5> kIdentity{{
    {1009, "Tag", "Tag"},
    {1010, "Descriptor", "Descriptor"},
    {1077, "Message", "Message"},
    {1011, "Date", "Date"},
    {1107, "Assembly Number", "AssyNumber"},
}};
// Filled by index from the model's Counters(), so the rows must keep the order used there.
constexpr std::array<Field, 5> kCounters{{
    {1012, "Strokes", nullptr},
    {1013, "Cycles", nullptr},
    {1078, "Time Open (hr)", nullptr},
    {1014, "Time Closed (hr)", nullptr},
    {1108, "Time Near Closed (hr)", nullptr},
}};
// Control ids. kPerform and kViewSaved also serve as command ids in OnCommand, while the Save and
// View Current buttons send command ids defined by the model.
constexpr int kPerform = 1127;
constexpr int kSave = 1128;
constexpr int kViewCurrent = 1167;
constexpr int kViewSaved = 1166;
constexpr int kResults = 1003;
constexpr int kLongTag = 1109;
constexpr int kLongTagLabel = 1314;
constexpr int kModelLabel = 1179;
constexpr int kPerformSignature = 32791;  // "Perform Diag." without taking the unit again
// A COLORREF is laid out as 0x00BBGGRR, so the high byte FF is blue here, not red as in an RGB hex
// value.
constexpr std::uint32_t kModelTextColour = 0xFF0000;  // blue
constexpr double kModelTextSize = 1.5;
constexpr std::size_t kExtendedButton = 3;
constexpr std::size_t kResponseButton = 0;
constexpr std::size_t kRampButton = 2;

// Gives the widget an object name derived from its control id and returns it with its own type, so
// creating and naming fit in one expression.
template <class T>
T* Named(T* widget, int id) {
    widget->setObjectName(kv::dialogs::ControlName(id));
    return widget;
}

// Six significant digits hide the noise of widening a float: 0.1f becomes 0.100000001490116 as a
// double but is shown as 0.1.
QString Entry(float value) { return QString::number(static_cast<double>(value), 'g', 6); }

}  // namespace

// The page keeps references to the device and the host, so both must outlive it. The model is made
// before the controls, whose slots use it.
CDiagnosticsPage::CDiagnosticsPage(DiagDevice& device, DiagnosticsHost& host,
                                   DiagnosticsPageDialogs& dialogs, QWidget* parent)
    : PropertyPage("Diagnostics", parent),
      m_model(std::make_unique<DiagnosticsPageModel>(device, host, dialogs)),
      m_device(device),
      m_host(host) {
    setObjectName("diagnosticsPage");
    auto* grid = new QGridLayout(this);
    BuildTestChoice(*grid);
    BuildEntries(*grid);
    BuildIdentity(*grid);
    BuildCommands(*grid);
    // Row 3 holds nothing but the lower end of the results box, so it takes the spare height and
    // the groups on the left keep their natural size.
    grid->setRowStretch(3, 1);
}

// Defined here, where DiagnosticsPageModel is included: the unique_ptr needs the complete type to
// delete it, and the header only declares it.
CDiagnosticsPage::~CDiagnosticsPage() = default;

// The radios share one parent, which makes them exclusive through Qt's auto-exclusive behaviour
// without a button group.
void CDiagnosticsPage::BuildTestChoice(QGridLayout& grid) {
    auto* box = new QGroupBox("Test", this);
    auto* column = new QVBoxLayout(box);
    for (std::size_t i = 0; i < kTestButtons.size(); ++i) {
        QRadioButton* button = Named(new QRadioButton(kTestButtons[i].text, box), kTestButtons[i].id);
        // Never narrower than its text: the first radio's caption changes after the layout.
        button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
        m_tests[i] = button;
        column->addWidget(button);
        const DiagTestChoice choice = kTestButtons[i].choice;
        // Connected to clicked rather than toggled: setChecked does not emit clicked, so
        // SelectChoiceButton can move the mark without choosing a test again.
        connect(button, &QRadioButton::clicked, this,
                kv::ui::Guarded("choose test", [this, choice, button] { OnChooseTest(choice, button); }));
    }
    // ShowModel does not change this button's visibility, so it stays hidden. It is still created
    // to keep m_tests in step with kTestButtons.
    m_tests[kJmzButton]->hide();
    grid.addWidget(box, 0, 0);
}

void CDiagnosticsPage::BuildEntries(QGridLayout& grid) {
    auto* box = new QGroupBox("Parameters", this);
    auto* form = new QGridLayout(box);
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        m_entryLabels[i] = Named(new QLabel(box), kEntryLabelIds[i]);
        m_entries[i] = Named(new QLineEdit(box), kEntryIds[i]);
        m_entries[i]->setMaximumWidth(80);
        form->addWidget(m_entryLabels[i], static_cast<int>(i), 0);
        form->addWidget(m_entries[i], static_cast<int>(i), 1);
    }
    // The group makes the two radios exclusive. Their clicks are not connected to anything; the
    // choice reaches the model when UpdateData next runs.
    auto* directions = new QButtonGroup(box);
    const std::array<const char*, 2> texts{"One Way", "Two Way"};
    for (std::size_t i = 0; i < m_direction.size(); ++i) {
        m_direction[i] = Named(new QRadioButton(texts[i], box), kDirectionIds[i]);
        directions->addButton(m_direction[i]);
        // The directions share the row below the last entry: with five entries in rows 0 to 4,
        // that is row 5.
        form->addWidget(m_direction[i], static_cast<int>(m_entries.size()), static_cast<int>(i));
    }
    grid.addWidget(box, 0, 1);
}

void CDiagnosticsPage::BuildIdentity(QGridLayout& grid) {
    auto* box = new QGroupBox("Device", this);
    auto* form = new QGridLayout(box);
    // Puts captions in `column` and edits in the next one: identity uses columns 0 and 1, counters
    // 2 and 3. The long tag below therefore spans columns 1 to 3.
    const auto addFields = [form, box](const std::array<Field, 5>& fields,
                                       std::array<QLineEdit*, 5>& edits, int column) {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            edits[i] = Named(new QLineEdit(box), fields[i].id);
            edits[i]->setReadOnly(true);
            form->addWidget(new QLabel(fields[i].label, box), static_cast<int>(i), column);
            form->addWidget(edits[i], static_cast<int>(i), column + 1);
        }
    };
    addFields(kIdentity, m_identity, 0);
    addFields(kCounters, m_counters, 2);
    m_longTagLabel = Named(new QLabel("Long Tag", box), kLongTagLabel);
    m_longTag = Named(new QLineEdit(box), kLongTag);
    m_longTag->setReadOnly(true);
    form->addWidget(m_longTagLabel, static_cast<int>(kIdentity.size()), 0);
    form->addWidget(m_longTag, static_cast<int>(kIdentity.size()), 1, 1, 3);
    // Stays hidden unless an identity source reports longTagShown; the device's own texts never
    // bring this row up.
    m_longTagLabel->hide();
    m_longTag->hide();
    grid.addWidget(box, 1, 0, 1, 2);
}

void CDiagnosticsPage::BuildCommands(QGridLayout& grid) {
    auto* row = new QHBoxLayout();
    // `id` names the control and `command` is what OnCommand receives; the two differ for Save and
    // View Current.
    const auto button = [this, row](int id, const char* text, int command) {
        auto* b = Named(new QPushButton(text, this), id);
        connect(b, &QPushButton::clicked, this,
                kv::ui::Guarded("diagnostics command", [this, command] { OnCommand(command); }));
        row->addWidget(b);
        return b;
    };
    m_perform = button(kPerform, "Perform Diag.", kPerform);
    m_save = button(kSave, "Save Diag.", DiagnosticsPageModel::kSaveData);
    m_viewCurrent = button(kViewCurrent, "View Current Diag.", DiagnosticsPageModel::kViewGraph);
    m_viewSaved = button(kViewSaved, "View Saved Diag.", kViewSaved);
    grid.addLayout(row, 2, 0, 1, 2);
    auto* results = new QGroupBox("Results", this);
    auto* layout = new QVBoxLayout(results);
    m_results = Named(new QPlainTextEdit(results), kResults);
    m_results->setReadOnly(true);
    layout->addWidget(m_results);
    m_modelLabel = Named(new kv::ui::LabelControl(results), kModelLabel);
    m_modelLabel->SetColor(kv::ui::ColorFromColorRef(kModelTextColour));
    m_modelLabel->SetSizeFactor(kModelTextSize);
    m_modelLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // ShowModelText shows the label if the options supply a model text.
    m_modelLabel->hide();
    layout->addWidget(m_modelLabel);
    grid.addWidget(results, 0, 2, 4, 1);
}

// Initialise comes first because the three steps after it read the model or its options.
void CDiagnosticsPage::OnInitDialog() {
    kv::ui::RunGuarded("diagnostics page", [this] {
        m_model->Initialise();
        ShowModelText();
        ShowIdentity();
        ShowModel();
    });
}

// The modelText option is a function that may be empty, in which case the label stays hidden. It
// is called from OnInitDialog, so the caption is not refreshed on later activations.
void CDiagnosticsPage::ShowModelText() {
    const std::function<std::string()>& text = m_model->Options().modelText;
    if (!text) {
        return;
    }
    m_modelLabel->SetCaption(QString::fromStdString(text()));
    m_modelLabel->show();
}

void CDiagnosticsPage::ShowDeviceIdentity() {
    kv::ui::RunGuarded("diagnostics identity", [this] { ShowIdentity(); });
}

// The model must take the new state before ShowModel, which reads Enabled() and the derived button
// states back from it.
void CDiagnosticsPage::EnableTests(bool enable) {
    kv::ui::RunGuarded("diagnostics tests", [this, enable] {
        m_model->EnableTests(enable);
        ShowModel();
    });
}

void CDiagnosticsPage::BuildToolsMenu(QMenu& tools) {
    kv::ui::RunGuarded("diagnostics menu", [&] { AddMenuItems(tools, true); });
}

void CDiagnosticsPage::OnSetActive() {
    kv::ui::RunGuarded("diagnostics page", [this] {
        m_model->OnSetActive();
        ShowIdentity();
        ShowModel();
    });
}

void CDiagnosticsPage::OnHelp() { m_host.ShowHelp(); }

// Fills the Device box from one of two sources. Without an identity source each text is the device
// variable named in kIdentity, and the long tag row is left as it is.
void CDiagnosticsPage::ShowIdentity() {
    if (!m_identitySource) {
        for (std::size_t i = 0; i < kIdentity.size(); ++i) {
            m_identity[i]->setText(QString::fromStdString(m_device.Text(kIdentity[i].variable)));
        }
        return;
    }
    const DiagIdentity identity = m_identitySource();
    const std::array<const std::string*, 5> texts{
        &identity.tag, &identity.descriptor, &identity.message, &identity.date, &identity.assembly};
    for (std::size_t i = 0; i < kIdentity.size(); ++i) {
        m_identity[i]->setText(QString::fromStdString(*texts[i]));
    }
    m_longTag->setText(QString::fromStdString(identity.longTag));
    m_longTag->setVisible(identity.longTagShown);
    m_longTagLabel->setVisible(identity.longTagShown);
}

// Stops at the first bad entry, shows a message and puts the focus there. Entries read before it
// are already in the model by then, while the direction and the later entries are not.
bool CDiagnosticsPage::UpdateData() {
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        // isHidden tells whether the edit itself was hidden by ShowModel. isVisible would also be
        // false while the whole page is not on screen, and would then skip every entry.
        if (m_entries[i]->isHidden()) {
            continue;
        }
        bool ok = false;
        const float value = m_entries[i]->text().trimmed().toFloat(&ok);
        // toFloat accepts texts such as "inf" and "nan", so a successful conversion alone does not
        // mean a usable number. An empty edit fails the conversion.
        if (!ok || !std::isfinite(value)) {
            kv::platform::GetNotifier().MessageBox("Please enter a number.",
                                                   Diagnostics().context.appTitle, MB_OK);
            m_entries[i]->setFocus();
            return false;
        }
        m_model->SetEntry(static_cast<DiagEntry>(i), value);
        // Recorded as agreed, so the next ShowModel leaves the text as typed: "2.50" is not
        // rewritten to "2.5" while the model still holds 2.5.
        m_entryShown[i] = value;
    }
    // Read even when the radios are hidden; anything but a checked Two Way counts as 0.
    m_model->SetDirection(m_direction[1]->isChecked() ? 1 : 0);
    m_directionShown = m_model->Direction();
    return true;
}

void CDiagnosticsPage::ShowModel() {
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const auto entry = static_cast<DiagEntry>(i);
        // Only a value the model changed is written: what the user typed and the page has not
        // read yet stays in the edit through menu commands and the page's activation.
        const float value = m_model->Entry(entry);
        // m_entryShown is empty before the first call, so each edit gets its text once at the
        // start. Later, an edit is rewritten only if the model's value differs from the recorded
        // one.
        if (!m_entryShown[i] || *m_entryShown[i] != value) {
            m_entries[i]->setText(Entry(value));
            m_entryShown[i] = value;
        }
        m_entries[i]->setVisible(m_model->EntryShown(entry));
        m_entryLabels[i]->setText(QString::fromStdString(m_model->Label(entry)));
        m_entryLabels[i]->setVisible(m_model->EntryShown(entry));
    }
    for (QRadioButton* button : m_direction) {
        button->setVisible(m_model->DirectionShown());
    }
    // An empty optional differs from every int, so the first call always sets a radio. After that
    // a direction the user clicked but the page has not read yet is kept, as with the entries.
    if (m_directionShown != m_model->Direction()) {
        m_directionShown = m_model->Direction();
        m_direction[*m_directionShown == 1 ? 1 : 0]->setChecked(true);
    }
    for (std::size_t i = 0; i < m_counters.size(); ++i) {
        m_counters[i]->setText(QString::fromStdString(m_model->Counters()[i]));
    }
    // Sets all the radios alike; the Extended button gets its own rule further down, which must
    // come after this loop or it would be overwritten.
    for (QRadioButton* test : m_tests) {
        test->setEnabled(m_model->Enabled());
    }
    for (QLineEdit* entry : m_entries) {
        entry->setEnabled(m_model->Enabled());
    }
    for (QRadioButton* direction : m_direction) {
        direction->setEnabled(m_model->Enabled());
    }
    const QString caption = QString::fromStdString(m_model->ResponseCaption());
    if (m_tests[kResponseButton]->text() != caption) {
        m_tests[kResponseButton]->setText(caption);
        // Laid out again at once: the page may be drawn before the posted layout requests of
        // the test box and the page have run, and would show the caption cut to the width of
        // the one before.
        for (QLayout* stale : {m_tests[kResponseButton]->parentWidget()->layout(), layout()}) {
            if (stale != nullptr) {
                stale->invalidate();
            }
        }
        if (layout() != nullptr) {
            layout()->activate();
        }
    }
    m_tests[kRampButton]->setText(QString::fromStdString(m_model->Options().rampCaption));
    m_tests[kExtendedButton]->setVisible(m_model->ExtendedShown());
    m_tests[kExtendedButton]->setEnabled(m_model->ExtendedEnabled());
    m_perform->setEnabled(m_model->PerformEnabled());
    m_save->setVisible(m_model->DataShown());
    m_viewCurrent->setVisible(m_model->DataShown());
    m_results->setPlainText(QString::fromStdString(m_model->Results()));
    SelectChoiceButton();
}

// With no choice in the model the radios are left as they are.
void CDiagnosticsPage::SelectChoiceButton() {
    const std::optional<DiagTestChoice> choice = m_model->Choice();
    if (!choice) {
        return;
    }
    const DiagTestChoice shown =
        *choice == DiagTestChoice::StandardSignature ? DiagTestChoice::ResponseTest : *choice;
    for (std::size_t i = 0; i < kTestButtons.size(); ++i) {
        if (kTestButtons[i].choice == shown) {
            m_tests[i]->setChecked(true);
        }
    }
}

// Qt has already checked the clicked radio when this runs. The entries are read before the model
// hears of the choice, so one that is not a number stops the change of test.
void CDiagnosticsPage::OnChooseTest(DiagTestChoice choice, QRadioButton* clicked) {
    if (!UpdateData()) {
        clicked->setChecked(false);
        SelectChoiceButton();
        return;
    }
    try {
        m_model->ChooseTest(choice);
    } catch (...) {
        // The choice did not happen: the buttons show the test chosen before.
        clicked->setChecked(false);
        SelectChoiceButton();
        // Passed on so that the Guarded wrapper around the click handler deals with the error.
        throw;
    }
    ShowModel();
}

// Handles button and menu commands alike. The report and save-as ids come from the model's options
// at run time, so they cannot be case labels and are compared before the switch.
void CDiagnosticsPage::OnCommand(int id) {
    using M = DiagnosticsPageModel;
    if (id == m_model->Options().reportCommand) {
        m_model->OnDiagnosticReport();
        ShowModel();
        return;
    }
    const std::array<int, 2>& saveAs = m_model->Options().saveAsCommands;
    if (id == saveAs[0] || id == saveAs[1]) {
        // The first save-as command passes 1 and the second 2; if both had the same id, 1 would
        // win.
        m_model->OnSaveAs(id == saveAs[0] ? 1 : 2);
        ShowModel();
        return;
    }
    switch (id) {
    case kPerform:
        // When an entry is not a number the command is skipped, yet ShowModel still runs. The
        // rejected text survives, because neither the model's value nor m_entryShown changed for
        // it.
        if (UpdateData()) {
            m_model->OnPerformDiag();
        }
        break;
    case kPerformSignature:
        if (UpdateData()) {
            m_model->OnPerformSignature();
        }
        break;
    case M::kSaveData:
        m_model->OnSaveDiagnosticData();
        break;
    case M::kViewGraph:
        m_model->OnViewDiagnosticGraph();
        break;
    case kViewSaved:
        m_model->OnViewSavedDiag();
        break;
    case M::kResetCounters:
        if (UpdateData()) {
            m_model->OnResetContinuousDiagnostics();
        }
        break;
    case M::kParam3Setup:
        m_model->OnParam3Setup();
        break;
    case M::kUpdateConfigured:
        m_host.UpdateConfiguredData();
        break;
    case M::kDetachTrend:
        m_host.DetachTrend();
        break;
    case M::kHelp:
        m_host.ShowHelp();
        break;
    case M::kFirstPageCommand:
        m_host.PostToFirstPage(M::kFirstPageCommand);
        break;
    // Ids this page does not know go to the host. No refresh follows, unlike for the commands
    // above.
    default:
        m_host.SheetCommand(id);
        return;
    }
    ShowModel();
}

// The menu has the page as parent and the caller as owner. Deleting it through the unique_ptr also
// takes it off the page's child list, so the page does not delete it again.
std::unique_ptr<QMenu> CDiagnosticsPage::BuildContextMenu() {
    auto menu = std::make_unique<QMenu>(this);
    menu->setObjectName("diagnosticsMenu");
    AddMenuItems(*menu, false);
    return menu;
}

void CDiagnosticsPage::AddMenuItems(QMenu& menu, bool tools) {
    for (const DiagMenuItem& item : tools ? m_model->ToolsMenu() : m_model->ContextMenu()) {
        // An item with id 0 stands for a separator.
        if (item.id == 0) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(QString::fromStdString(item.text));
        action->setData(item.id);
        action->setEnabled(item.enabled);
        // Copied because the slot runs long after the loop, when `item` no longer exists.
        const int id = item.id;
        connect(action, &QAction::triggered, this,
                kv::ui::Guarded("diagnostics menu", [this, id] { OnCommand(id); }));
    }
}

void CDiagnosticsPage::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::RightButton) {
        PropertyPage::mouseReleaseEvent(event);
        return;
    }
    kv::ui::RunGuarded("diagnostics menu", [&] {
        std::unique_ptr<QMenu> menu = BuildContextMenu();
        // exec blocks until the menu closes, and a chosen action is triggered before it returns,
        // so the local unique_ptr keeps the menu alive long enough.
        menu->exec(event->globalPosition().toPoint());
    });
}

}  // namespace kv::appkit

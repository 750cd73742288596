/*
 * Builds the widgets of the setup page and carries values between them and BasicSetupModel, which
 * holds the entries that count. User edits and list choices go straight into the model, while
 * ShowEntries brings the model's texts, indexes and layout back to the widgets. A finished edit
 * also runs the value exchange over the entry bindings, after which the model recomputes its
 * change flags. Two flags, m_showing and m_saving, keep the focus changes caused by redraws and
 * message boxes from starting another save. The constructor creates the controls before it binds
 * them, and the lists are filled before the entries are first shown.
 */
#include "basicsetup/CBasicSetup.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <algorithm>
#include <vector>

#include "controls/LevelBadge.h"
#include "dialogs/HartValueControls.h"

#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/hartcmds/variables/CKvHartVariableEnum.h"
#include "maintenance/DeviceValues.h"
#include "sheet/LevelPages.h"
#include "sheet/LevelSheet.h"
#include "ui/LabelControl.h"

namespace kv::level38900 {
namespace {

// The enum value is the index into the per-entry arrays, so a new SetupEntry needs its label and
// control id at the same position. A forgotten one still compiles and leaves a null label or an id
// of 0 at the end of the array.
constexpr std::size_t At(SetupEntry entry) { return static_cast<std::size_t>(entry); }

// The template's label texts, shown until the variables' display names replace them.
constexpr const char* kEntryLabels[kSetupEntryCount] = {
    "Tag Name",       "Descriptor",      "Message",          "Date (DD/MM/YY)",
    "Assembly Number", "Polling Address", "Level SG Calibration", "Level SG Service",
    "Low SG Service", "High SG Service", "Low SG\nCalibration", "High SG\nCalibration",
    "LRV",            "URV",             "Transmitter Mode", "Transmitter Mounting",
    "Transmitter Action", "Display Language",
};
// Indexed by entry, so these are the lengths for Tag, Descriptor and Message; later entries lie
// beyond the array and get no limit.
constexpr int kTextLimits[] = {8, 16, 32};
// The template's control of each entry, for the widgets' object names.
constexpr int kEntryControlIds[kSetupEntryCount] = {1027, 1168, 1170, 1029, 1172, 1174,
                                                    1623, 1053, 1060, 1062, 1581, 1582,
                                                    1056, 1058, 1567, 1570, 1575, 1578};
// The labels that show their variable's display name, in the exchange's order.
constexpr SetupEntry kLabelOrder[] = {
    SetupEntry::Tag,           SetupEntry::Descriptor,    SetupEntry::Message,
    SetupEntry::Date,          SetupEntry::Assembly,      SetupEntry::Polling,
    SetupEntry::Service,       SetupEntry::Mounting,      SetupEntry::Action,
    SetupEntry::Language,      SetupEntry::CalInterfaceL, SetupEntry::CalInterfaceH,
    SetupEntry::CalLevel,      SetupEntry::Lrv,           SetupEntry::Urv,
    SetupEntry::SerInterfaceL, SetupEntry::SerInterfaceH, SetupEntry::SerLevel,
};
// The entries in the exchange's order: identification, the lists, the numbers.
constexpr SetupEntry kExchangeOrder[] = {
    SetupEntry::Tag,           SetupEntry::Descriptor,    SetupEntry::Message,
    SetupEntry::Date,          SetupEntry::Assembly,      SetupEntry::Polling,
    SetupEntry::Service,       SetupEntry::Language,      SetupEntry::Action,
    SetupEntry::Mounting,      SetupEntry::CalLevel,      SetupEntry::SerLevel,
    SetupEntry::SerInterfaceL, SetupEntry::SerInterfaceH, SetupEntry::CalInterfaceL,
    SetupEntry::CalInterfaceH, SetupEntry::Lrv,           SetupEntry::Urv,
};

// Aggregate initialisation leaves the unused places of items null, and the loop that fills the
// lists skips them. A list with two names has five nulls.
struct HiddenList {
    int id;
    const char* items[7];
};
constexpr HiddenList kHiddenLists[] = {
    {1563, {"level", "Interface"}},
    {1565, {"Left Mounted", "Right Mounted"}},
    {1568, {"Reversed", "Direct"}},
    {1571, {"English", "French", "Spanish", "Portuguese", "Japanese", "Italian", "German"}},
};

// A dropped list as wide as its widest entry with the frame's edges and 2 pixels.
void FitDroppedWidth(QComboBox& list) {
    int widest = 0;
    for (int i = 0; i < list.count(); ++i) {
        widest = std::max(widest, list.fontMetrics().horizontalAdvance(list.itemText(i)));
    }
    const int edge = list.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &list);
    // With a widest text of 120 pixels and a frame width of 1, the view gets at least 120 + 2 + 2
    // = 124 pixels. An empty list gets just the frame and the 2 pixels.
    list.view()->setMinimumWidth(widest + 2 * edge + 2);
}

bool IsLevelControl(SetupEntry entry) {
    return entry == SetupEntry::CalLevel || entry == SetupEntry::SerLevel;
}
// The range comparison holds only while the four interface entries stay next to each other in
// SetupEntry, from SerInterfaceL to CalInterfaceH.
bool IsInterfaceControl(SetupEntry entry) {
    return entry >= SetupEntry::SerInterfaceL && entry <= SetupEntry::CalInterfaceH;
}

}  // namespace

CBasicSetup::CBasicSetup(LevelSheet* sheet, QWidget* parent)
    : kv::ui::PropertyPage(QStringLiteral("Basic Setup"), parent), m_sheet(sheet) {
    auto* layout = new QGridLayout(this);
    auto* ident = new QGroupBox(this);
    auto* identLayout = new QGridLayout(ident);
    m_serviceGroup = new QGroupBox(QStringLiteral("Level transmitter"), this);
    auto* sgLayout = new QGridLayout(m_serviceGroup);
    auto* transmitter = new QGroupBox(QStringLiteral("Transmitter"), this);
    auto* transmitterLayout = new QGridLayout(transmitter);
    auto* signal = new QGroupBox(QStringLiteral("Signal Range"), this);
    auto* signalLayout = new QGridLayout(signal);
    // One pass per entry makes its label and exactly one control, either a list or an edit. The
    // other pointer array stays null at that index, which later code uses to tell the two kinds
    // apart.
    for (std::size_t i = 0; i < kSetupEntryCount; ++i) {
        const auto entry = static_cast<SetupEntry>(i);
        m_labels[i] = new QLabel(QString::fromLatin1(kEntryLabels[i]), this);
        QWidget* control = nullptr;
        if (IsSetupList(entry)) {
            auto* list = new QComboBox(this);
            // The activated signal comes from a user's choice and not from setCurrentIndex, so
            // ShowEntries can set the list without calling back into the model.
            connect(list, qOverload<int>(&QComboBox::activated), this, [this, entry](int index) {
                m_model.SelectList(entry, index);
                SetModified(m_model.ApplyEnabled());
                // The model's index decides, not the one just picked: if the two differ, this puts
                // the list back, and it also switches the visible SG controls when the layout
                // changed.
                ShowEntries();
            });
            m_lists[i] = list;
            control = list;
        } else {
            auto* edit = new QLineEdit(this);
            if (i < std::size(kTextLimits)) {
                edit->setMaxLength(kTextLimits[i]);
            }
            // The textEdited signal is not sent for setText, so a redraw does not count as a
            // user's edit.
            connect(edit, &QLineEdit::textEdited, this, [this, entry](const QString& text) {
                m_model.EditText(entry, text.toStdString());
                m_apply->setEnabled(m_model.ApplyEnabled());
            });
            // Sent on Return and on focus loss, which is why SaveEntries needs its guards.
            connect(edit, &QLineEdit::editingFinished, this, [this] { SaveEntries(); });
            m_edits[i] = edit;
            control = edit;
        }
        control->setObjectName(QStringLiteral("control%1").arg(kEntryControlIds[i]));
        QGridLayout* target = identLayout;
        int row = static_cast<int>(i);
        // Rows count from the first entry of each group. Mounting has index 15 and Service 14, so
        // Mounting lands in row 1 of the transmitter group; identification entries use their index
        // unchanged.
        if (IsSetupList(entry)) {
            target = transmitterLayout;
            row = static_cast<int>(i - At(SetupEntry::Service));
        } else if (IsLevelControl(entry) || IsInterfaceControl(entry)) {
            target = sgLayout;
            row = static_cast<int>(i - At(SetupEntry::CalLevel));
        } else if (entry == SetupEntry::Lrv || entry == SetupEntry::Urv) {
            target = signalLayout;
            row = static_cast<int>(i - At(SetupEntry::Lrv));
            // The output current's units beside its edit (labels 1590 and 1591).
            QLabel*& units = m_units[entry == SetupEntry::Urv ? 1 : 0];
            units = new QLabel(signal);
            signalLayout->addWidget(units, row, 2);
        }
        // The label and the control were created as children of the page; adding them to a group's
        // layout makes that group box their parent.
        target->addWidget(m_labels[i], row, 0);
        target->addWidget(control, row, 1);
    }
    m_recordSg = new QPushButton(QStringLiteral("&Record SG"), m_serviceGroup);
    m_recordInterfaceSg = new QPushButton(QStringLiteral("&Record Low/High SG"), m_serviceGroup);
    // The SG entries take rows 0 to 5 of this group, so the two record buttons sit below them.
    // ShowEntries shows one of the two at a time.
    sgLayout->addWidget(m_recordSg, 7, 1);
    sgLayout->addWidget(m_recordInterfaceSg, 8, 1);
    // The range points get a row of their own, so the long names of the output currents keep
    // their width in the label column.
    m_zero = new QPushButton(QStringLiteral("&ZERO"), signal);
    m_span = new QPushButton(QStringLiteral("&SPAN"), signal);
    auto* rangeButtons = new QHBoxLayout;
    rangeButtons->addWidget(m_zero);
    rangeButtons->addWidget(m_span);
    // Rows 0 and 1 hold LRV and URV, and the span of three columns covers label, edit and units.
    signalLayout->addLayout(rangeButtons, 2, 0, 1, 3);
    signalLayout->setColumnStretch(1, 1);
    m_apply = new QPushButton(QStringLiteral("&Apply"), this);
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("control1325"));
    m_cancel->hide();
    layout->addWidget(ident, 0, 0, 2, 1);
    layout->addWidget(transmitter, 0, 1);
    layout->addWidget(m_serviceGroup, 1, 1);
    layout->addWidget(signal, 2, 0);
    m_badge = new kv::ui::LabelControl(this);
    m_badge->setObjectName(QStringLiteral("control1035"));
    auto* corner = new QVBoxLayout;
    corner->addWidget(m_badge, 0, Qt::AlignRight);
    corner->addStretch();
    corner->addWidget(m_apply, 0, Qt::AlignRight);
    layout->addLayout(corner, 2, 1);
    AddHiddenTemplateControls();
    // The model redraws the page itself, once per operation.
    const auto run = [this](void (BasicSetupModel::*action)()) {
        // The inner lambda copies this and action, because it runs on clicks long after run and
        // the constructor have ended.
        return [this, action] { (m_model.*action)(); };
    };
    connect(m_recordSg, &QPushButton::clicked, this, run(&BasicSetupModel::OnRecordSg));
    connect(m_recordInterfaceSg, &QPushButton::clicked, this,
            run(&BasicSetupModel::OnRecordInterfaceSg));
    connect(m_zero, &QPushButton::clicked, this, run(&BasicSetupModel::OnZero));
    connect(m_span, &QPushButton::clicked, this, run(&BasicSetupModel::OnSpan));
    connect(m_apply, &QPushButton::clicked, this, run(&BasicSetupModel::OnApply));
    connect(m_cancel, &QPushButton::clicked, this, run(&BasicSetupModel::DiscardChanges));
    // Must come after the loop above, since the bindings dereference the labels, units, edits and
    // lists created there.
    BindControls();
}

// The template's four fixed lists: hidden and disabled, they take no part in the page.
void CBasicSetup::AddHiddenTemplateControls() {
    for (const HiddenList& hidden : kHiddenLists) {
        auto* list = new QComboBox(this);
        list->setObjectName(QStringLiteral("control%1").arg(hidden.id));
        for (const char* item : hidden.items) {
            if (item != nullptr) {
                list->addItem(QString::fromLatin1(item));
            }
        }
        list->setEnabled(false);
        list->hide();
    }
}

// Wraps each widget in an adapter and records it with its device variable and the kind of value to
// exchange. Labels and entries go into separate tables, because labels are only loaded here while
// entries are saved.
void CBasicSetup::BindControls() {
    // The adapters belong to m_controls and the bindings keep plain pointers to them, so
    // m_controls must not lose an adapter while the bindings are in use. Growth of the vector
    // moves the owning pointers, not the adapters.
    const auto adapt = [this](auto control) -> kv::appkit::HartValueControl* {
        m_controls.push_back(std::move(control));
        return m_controls.back().get();
    };
    for (const SetupEntry entry : kLabelOrder) {
        m_labelBindings.push_back({adapt(std::make_unique<kv::appkit::LabelValue>(
                                       *m_labels[At(entry)])),
                                   SetupEntryVariable(entry), LevelValueKind::DisplayName});
    }
    for (const SetupEntry entry : {SetupEntry::Lrv, SetupEntry::Urv}) {
        m_labelBindings.push_back(
            {adapt(std::make_unique<kv::appkit::LabelValue>(*UnitsLabel(entry == SetupEntry::Urv))),
             SetupEntryVariable(entry), LevelValueKind::Units});
    }
    for (const SetupEntry entry : kExchangeOrder) {
        const std::size_t i = At(entry);
        // A non-null list pointer marks a list entry; otherwise the entry has an edit.
        if (m_lists[i] != nullptr) {
            m_entryBindings.push_back({adapt(std::make_unique<kv::appkit::ComboTextValue>(*m_lists[i])),
                                       SetupEntryVariable(entry), LevelValueKind::ComboText});
        } else {
            m_entryBindings.push_back({adapt(std::make_unique<kv::appkit::LineEditValue>(*m_edits[i])),
                                       SetupEntryVariable(entry), LevelValueKind::Edit});
        }
    }
}

CBasicSetup::~CBasicSetup() = default;

void CBasicSetup::FillLists() {
    // Relies on the lists being the last entries of SetupEntry, from Service to Language; an edit
    // entry added behind them would have a null list here.
    for (std::size_t i = At(SetupEntry::Service); i < kSetupEntryCount; ++i) {
        QComboBox* list = m_lists[i];
        // Cleared first, so a repeated call does not double the names.
        list->clear();
        const auto* variable = dynamic_cast<const CKvHartVariableEnum*>(
            kv::pallas::DeviceValue(SetupEntryVariable(static_cast<SetupEntry>(i))));
        // The cast also gives null when the variable is missing or is no enumeration; the list
        // then stays empty.
        if (variable == nullptr) {
            continue;
        }
        std::vector<std::string> names;
        variable->GetEnumList(names);
        for (const std::string& name : names) {
            list->addItem(QString::fromStdString(name));
        }
        FitDroppedWidth(*list);
    }
}

void CBasicSetup::OnInitDialog() {
    ShowLevelBadge(*m_badge);
    // The names must be in before the entries are shown, as a combo box cannot select an index it
    // has no item for.
    FillLists();
    m_model.DiscardChanges();
    m_apply->setEnabled(false);
    // The badge's larger font and the display names change the controls' sizes: laid out now,
    // so the first paint shows them whole.
    layout()->activate();
}

// Editing is decided anew at each activation from the device mode; ShowEntries then enables or
// disables the controls by the model's answer.
void CBasicSetup::OnSetActive() {
    m_model.EnableEditing(m_model.Access().IsDeviceMode(kLevelModeSetup, false));
}

void CBasicSetup::contextMenuEvent(QContextMenuEvent* event) {
    // The sheet's Tools menu at the click point.
    ShowPageContextMenu(this, *event);
}

void CBasicSetup::ShowEntries() {
    // Disabling or hiding the edit that has the focus makes it lose it and report a finished edit;
    // this flag makes SaveEntries ignore that.
    m_showing = true;
    // Only the labels are loaded from the variables. Entries come from the model below, so unsaved
    // input survives a redraw.
    m_exchange.Exchange(kv::appkit::ExchangeDirection::Load, m_labelBindings);
    const bool level = m_model.LevelLayout();
    for (std::size_t i = 0; i < kSetupEntryCount; ++i) {
        const auto entry = static_cast<SetupEntry>(i);
        QWidget* control = m_edits[i] != nullptr ? static_cast<QWidget*>(m_edits[i]) : m_lists[i];
        if (m_edits[i] != nullptr) {
            const QString text = QString::fromStdString(m_model.Text(entry));
            // Setting an equal text would still move the cursor to the end and drop the selection,
            // so only a different text is written.
            if (m_edits[i]->text() != text) {
                m_edits[i]->setText(text);
            }
        } else if (m_lists[i]->currentIndex() != m_model.ListIndex(entry)) {
            m_lists[i]->setCurrentIndex(m_model.ListIndex(entry));
        }
        control->setEnabled(m_model.EditingEnabled());
        if (IsLevelControl(entry) || IsInterfaceControl(entry)) {
            // In the level layout SerLevel gives true == true and is shown, while CalInterfaceL
            // gives false == true and is hidden; the interface layout reverses both.
            const bool shown = IsLevelControl(entry) == level;
            control->setVisible(shown);
            m_labels[i]->setVisible(shown);
        }
    }
    m_serviceGroup->setTitle(level ? QStringLiteral("Level transmitter")
                                   : QStringLiteral("Interface transmitter"));
    m_recordSg->setVisible(level);
    m_recordInterfaceSg->setVisible(!level);
    for (QWidget* control : std::initializer_list<QWidget*>{m_recordSg, m_recordInterfaceSg,
                                                              m_zero, m_span, m_badge}) {
        control->setEnabled(m_model.EditingEnabled());
    }
    // Apply follows the model's own flag and not the editing state used for the buttons above.
    m_apply->setEnabled(m_model.ApplyEnabled());
    m_showing = false;
}

void CBasicSetup::Notify(BasicSetupNotice notice) {
    if (m_sheet != nullptr) {
        m_sheet->PostBasicSetupNotice(notice);
    }
}

void CBasicSetup::TagChanged() {
    if (m_sheet != nullptr) {
        m_sheet->PostTagChanged();
    }
}

void CBasicSetup::RescaleTrend() { Notify(BasicSetupNotice::RescaleLevelAxis); }

void CBasicSetup::FocusEntry(SetupEntry entry) {
    // An entry without an edit, such as a list, leaves the focus where it is. Selecting the text
    // lets the user type over the refused value.
    if (QLineEdit* edit = Edit(entry)) {
        edit->setFocus();
        edit->selectAll();
    }
}

bool CBasicSetup::CheckEntryRanges() {
    // A page never shown has no controls to exchange (its lists are not even filled).
    if (!HasWindow()) {
        return true;
    }
    // The exchange reads the widgets, so they must first hold the model's current entries.
    ShowEntries();
    // A range box takes the focus from the edit: that focus loss must not start a save (and a
    // second range check with its own box) inside this one.
    m_saving = true;
    // Switched on for this one exchange and back to 0 afterwards, so the saves on focus loss run
    // without the range check.
    m_exchange.rangeCheck = 1;
    const bool passed = m_exchange.Exchange(kv::appkit::ExchangeDirection::Save, m_entryBindings);
    m_exchange.rangeCheck = 0;
    m_saving = false;
    return passed;
}

// Ignores finished edits that come from a redraw, from a save already running or before the page
// has a window.
void CBasicSetup::SaveEntries() {
    if (m_showing || m_saving || !HasWindow()) {
        return;
    }
    // A message box during the exchange takes the focus from the edit, which would otherwise call
    // this method again from within itself.
    m_saving = true;
    // After a failed exchange the change flags stay as they were; they are recomputed only from
    // entries that passed.
    if (m_exchange.Exchange(kv::appkit::ExchangeDirection::Save, m_entryBindings)) {
        m_model.CollectChanges();
    }
    m_saving = false;
}

void CBasicSetup::SetWaitCursor(bool on) {
    m_waitCursors.Set(on);
}

CBasicSetup* InstallLevelBasicSetupPage(LevelPages& pages, LevelSheet& sheet) {
    auto* page = new CBasicSetup(&sheet);
    pages.Install(LevelPage::BasicSetup, page);
    return page;
}

}  // namespace kv::level38900

/*
 * Builds the entry fields, frames and context menu that Configure pages share, and reads numbers
 * back from the entries. The constructor creates the widgets without placing them; the box methods
 * put them into frames, and LayOutConfigurePage arranges the frames. The radio groups come into
 * being only in their box methods, so these must run before a group is connected, enabled or
 * checked. ConnectEntries then routes user changes to one callback, which stays quiet while
 * m_showing is set. Handlers run through the guard, so an exception does not travel into Qt's
 * event loop.
 */
#include "positioner/ConfigurePageParts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <array>
#include <charconv>
#include <limits>

#include "helpers/NumericEntry.h"
#include "kv/platform/Notifier.h"
#include "positioner/MonitorPageParts.h"
#include "positioner/PositionerConfigure.h"
#include "sheet/MainSheet.h"
#include "ui/ExceptionBoundary.h"

namespace kv::appkit {

// A maxLength of 0 or less leaves Qt's own limit in place. The edit has no parent until a layout
// takes it.
QLineEdit* ConfigureEdit(const char* name, int maxLength) {
    auto* edit = new QLineEdit();
    edit->setObjectName(QString::fromUtf8(name));
    if (maxLength > 0) {
        edit->setMaxLength(maxLength);
    }
    return edit;
}

QCheckBox* ConfigureCheck(const char* text, const char* name) {
    auto* box = new QCheckBox(QString::fromUtf8(text));
    box->setObjectName(QString::fromUtf8(name));
    return box;
}

// The three texts are capped at their field widths while typing; the date and the two numbers have
// no cap here, so their length has to be checked when they are read.
IdentityEdits MakeIdentityEdits() {
    return {ConfigureEdit("tag", static_cast<int>(configure::kTagWidth)),
            ConfigureEdit("descriptor", static_cast<int>(configure::kDescriptorWidth)),
            ConfigureEdit("message", static_cast<int>(configure::kMessageWidth)),
            ConfigureEdit("date"),
            ConfigureEdit("assemblyNumber"),
            ConfigureEdit("pollingAddress")};
}

QGroupBox* IdentityBox(const IdentityEdits& edits) {
    auto* box = new QGroupBox(QStringLiteral("Identification"));
    box->setObjectName(QStringLiteral("identityFrame"));
    // The form is set on the box, so each edit added to it becomes a child of the box and is
    // destroyed with it.
    auto* form = new QFormLayout(box);
    form->addRow(QStringLiteral("Tag Name"), edits.tag);
    form->addRow(QStringLiteral("Descriptor"), edits.descriptor);
    form->addRow(QStringLiteral("Message"), edits.message);
    form->addRow(QStringLiteral("Date"), edits.date);
    form->addRow(QStringLiteral("Final Assy Number"), edits.assembly);
    form->addRow(QStringLiteral("Polling Address"), edits.polling);
    return box;
}

// Each inner list is one column, its boxes from top to bottom. The columns share the width
// equally, and the stretch below each one keeps shorter columns at the top. The page must not have
// a layout yet, as one is installed here.
void LayOutConfigurePage(QWidget& page,
                         std::initializer_list<std::initializer_list<QGroupBox*>> columns,
                         QPushButton& apply, QPushButton* left) {
    auto* grid = new QHBoxLayout();
    for (const auto& column : columns) {
        auto* frames = new QVBoxLayout();
        for (QGroupBox* box : column) {
            frames->addWidget(box);
        }
        frames->addStretch(1);
        grid->addLayout(frames, 1);
    }
    auto* buttons = new QHBoxLayout();
    // The stretch after this optional button pushes Apply to the right edge, with or without it.
    if (left != nullptr) {
        buttons->addWidget(left);
    }
    buttons->addStretch(1);
    buttons->addWidget(&apply);
    auto* layout = new QVBoxLayout(&page);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->addStretch(1);
}

// The form comes back through the reference so that a page can append rows of its own. The labels
// are copied into Qt strings, so they need to live only as long as this call.
QGroupBox* PositionErrorBox(QLineEdit* band,
                            std::initializer_list<std::pair<const char*, CheckedEdit>> times,
                            QFormLayout*& form) {
    auto* box = new QGroupBox(QStringLiteral("Position Error"));
    form = new QFormLayout(box);
    form->addRow(QStringLiteral("Position Error Band (%)"), band);
    for (const auto& [label, time] : times) {
        auto* row = new QHBoxLayout();
        row->addWidget(time.check);
        row->addWidget(time.edit, 1);
        form->addRow(QString::fromUtf8(label), row);
    }
    return box;
}

QGroupBox* PositionLimitsBox(std::initializer_list<CheckedEdit> limits, QFormLayout*& form) {
    auto* box = new QGroupBox(QStringLiteral("Position Limits"));
    form = new QFormLayout(box);
    for (const CheckedEdit& limit : limits) {
        // The check box stands where a row's label would be, so its own text names the limit.
        form->addRow(limit.check, limit.edit);
    }
    return box;
}

// Buttons are numbered from 0 in the order of the texts, and the number also ends the object name:
// the second button of "airAction" is "airAction1". Reordering the texts therefore changes what a
// stored or compared id means. The group belongs to the box and goes away with it.
QGroupBox* RadioGroupBox(const char* title, const char* name, QButtonGroup*& group,
                         std::initializer_list<const char*> texts) {
    auto* box = new QGroupBox(QString::fromUtf8(title));
    box->setObjectName(QString::fromUtf8(name) + QStringLiteral("Frame"));
    group = new QButtonGroup(box);
    auto* layout = new QVBoxLayout(box);
    int id = 0;
    for (const char* text : texts) {
        auto* radio = new QRadioButton(QString::fromUtf8(text));
        radio->setObjectName(QString::fromUtf8(name) + QString::number(id));
        group->addButton(radio, id++);
        layout->addWidget(radio);
    }
    return box;
}

// An id that no button has leaves the whole group unchecked, which CheckedRadioOr then answers
// with its fallback. setChecked does not emit idClicked, so showing a value here is not taken for
// a user's choice.
void CheckRadio(QButtonGroup& group, int id) {
    // Not exclusive while clearing: an exclusive group keeps one button checked.
    group.setExclusive(false);
    for (QAbstractButton* button : group.buttons()) {
        button->setChecked(group.id(button) == id);
    }
    group.setExclusive(true);
}

// Qt reports -1 when no button is checked. The groups built here number from 0, so an id of 0 or
// more is a real choice; otherwise the caller's value is kept.
int CheckedRadioOr(const QButtonGroup& group, int kept) {
    const int id = group.checkedId();
    return id >= 0 ? id : kept;
}

QString ConfigureFloatText(float value) {
    // Fixed notation, as the entries are read without an exponent; the shortest digits that read
    // back as this float, so that a value not typed here is neither shown rounded nor taken for a
    // change (seven significant digits gave -250.38368 as -250.3837).
    std::array<char, 64> text{};
    const auto [end, error] =
        std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    // to_chars fails if the buffer is too short. The fallback may use an exponent, but its nine
    // significant digits still identify the float.
    if (error != std::errc()) {
        return QString::number(static_cast<double>(value), 'g',
                               std::numeric_limits<float>::max_digits10);
    }
    // to_chars writes no terminating zero, so the length is taken from the end pointer.
    return QString::fromLatin1(text.data(), static_cast<int>(end - text.data()));
}

// Returns the first edit whose text is refused, with `message` set for it, or null when all were
// read. By then the entries ahead of it have already stored their numbers, and `message` is left
// untouched on success. The caller can pass the returned edit on to RefuseEntry.
QLineEdit* ReadNumberEdits(const std::vector<NumberEdit>& edits, const char*& message) {
    for (const NumberEdit& entry : edits) {
        // isHidden is true only for an edit hidden itself, not for one whose page is merely off
        // screen, so entries are still read while another page is in front. A field hidden through
        // ShowWidgets keeps its target's old value.
        if (entry.edit->isHidden()) {
            continue;
        }
        const QString text = entry.edit->text();
        // The first target pointer that is set decides how the text is parsed: real, then whole,
        // then count. An entry with none of them is skipped.
        if (entry.real != nullptr) {
            const auto number = kv::devframework::ParseNumberEntry(text.toStdString());
            if (!number) {
                message = kv::devframework::kNumberEntryMessage;
                return entry.edit;
            }
            *entry.real = *number;
        } else if (entry.whole != nullptr) {
            const auto number = kv::devframework::ParseIntegerEntry(text.toStdString());
            if (!number) {
                message = kv::devframework::kIntegerEntryMessage;
                return entry.edit;
            }
            *entry.whole = *number;
        } else if (entry.count != nullptr) {
            bool ok = false;
            const qlonglong number = text.trimmed().toLongLong(&ok);
            // An empty text, stray characters or a number too large for 64 bits clear `ok`; a
            // negative number parses and is refused by the second test. " 12 " is accepted as 12.
            if (!ok || number < 0) {
                message = kv::devframework::kIntegerEntryMessage;
                return entry.edit;
            }
            *entry.count = number;
        }
    }
    return nullptr;
}

void RefuseEntry(QLineEdit& edit, const char* message, const char* title) {
    (void)kv::platform::GetNotifier().MessageBox(message, title, MB_OK);
    // Done after the message box has closed, so that the focus ends up in the refused entry. With
    // its text selected, the next key typed replaces it.
    edit.setFocus();
    edit.selectAll();
}

namespace positioner_configure_page {

constexpr char kWhere[] = "Configure";
// A menu entry with this id draws a separator line, so no command can use 0.
constexpr int kMenuSeparator = 0;
constexpr int kCmdUpdateData = 32839;
constexpr int kCmdDetachTrend = 32824;
constexpr int kCmdHelp = 32813;

}  // namespace positioner_configure_page

namespace pcp = positioner_configure_page;

PositionerConfigurePage::PositionerConfigurePage(const ConfigurePageOptions& options,
                                                 QWidget* parent)
    : kv::ui::PropertyPage(QStringLiteral("Configure"), parent),
      m_identity(MakeIdentityEdits()),
      m_bumpless(ConfigureCheck(options.bumplessText, "bumplessCheck")),
      m_errorBand(ConfigureEdit("errorBand")),
      m_time1Enable(ConfigureCheck("Enable", "time1Check")),
      m_time1(ConfigureEdit("time1")),
      m_tightEnable(ConfigureCheck("Tight Shutoff Below (%)", "tightShutoffCheck")),
      m_tight(ConfigureEdit("tightShutoff")),
      m_lowerEnable(ConfigureCheck("Position Lower Limit (%)", "lowerLimitCheck")),
      m_lower(ConfigureEdit("lowerLimit")),
      m_upperEnable(ConfigureCheck("Position Upper Limit (%)", "upperLimitCheck")),
      m_upper(ConfigureEdit("upperLimit")),
      m_nearClosed(ConfigureEdit("nearClosed")),
      m_language(new QComboBox()),
      m_unitsLabel(new QLabel(QStringLiteral("Pressure Units"))),
      m_units(new QComboBox()),
      m_apply(new QPushButton(QStringLiteral("Apply"))),
      m_options(options) {
    setObjectName(QStringLiteral("configurePage"));
    m_apply->setObjectName(QStringLiteral("applyButton"));
    m_units->setObjectName(QStringLiteral("pressureUnits"));
    m_language->setObjectName(QStringLiteral("language"));
    // The order fixes the combo's indexes: psi 0, bar 1, kPa 2.
    for (const char* unit : {"psi", "bar", "kPa"}) {
        m_units->addItem(QString::fromUtf8(unit));
    }
    // The optional widgets are made only when the options ask for them. Other methods test m_time2
    // and m_transferTime for null to tell which kind of page this is, so each edit must be created
    // together with its check box or label.
    if (options.time2) {
        m_time2Enable = ConfigureCheck("Enable", "time2Check");
        m_time2 = ConfigureEdit("time2");
    }
    if (options.transferLabel != nullptr) {
        m_transferTime = ConfigureEdit("transferTime");
        m_transferLabel = new QLabel(QString::fromUtf8(options.transferLabel));
    }
}

PositionerConfigurePage::~PositionerConfigurePage() = default;

// Entries marked toolsOnly are left out unless toolsMenu is set. `enabled` is asked once per
// command while the menu is being filled, so the menu shows the state at that moment and does not
// follow later changes.
void PositionerConfigurePage::AddMenuEntries(QMenu& menu,
                                             std::span<const ConfigureMenuEntry> entries,
                                             bool toolsMenu,
                                             const std::function<bool(int id)>& enabled) {
    for (const ConfigureMenuEntry& entry : entries) {
        if (entry.toolsOnly && !toolsMenu) {
            continue;
        }
        if (entry.id == pcp::kMenuSeparator) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(ProgramQText(entry.symbol));
        action->setObjectName(QString::fromUtf8(m_options.actionPrefix) +
                              QString::number(entry.id));
        action->setEnabled(enabled(entry.id));
        // The id is copied because the lambda lives as long as the action, while `entry` is only a
        // reference into the caller's span.
        const int id = entry.id;
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    }
}

void PositionerConfigurePage::contextMenuEvent(QContextMenuEvent* event) {
    // A new menu is built for each click, so its enabled states are current. It lives on the
    // stack, and its actions with it, until exec returns.
    QMenu menu(this);
    BuildPopupMenu(menu);
    QPoint at = event->globalPos();
    // Shifting by the menu's width puts its right edge at the click. The width is known only once
    // the entries are in.
    if (m_options.menuLeftOfClick) {
        at -= QPoint(menu.sizeHint().width(), 0);
    }
    menu.exec(at);
}

// True means that the id belongs to the sheet and needs no further handling, not that the command
// succeeded. For other ids a page goes on to look among its own commands.
bool PositionerConfigurePage::RunSheetCommand(int id) {
    if (id != pcp::kCmdUpdateData && id != pcp::kCmdDetachTrend && id != pcp::kCmdHelp) {
        return false;
    }
    auto* sheet = qobject_cast<MainSheet*>(GetSheet());
    // The cast also gives null when the page sits in another kind of sheet. The command is then
    // dropped but still counts as handled.
    if (sheet == nullptr) {
        return true;
    }
    kv::ui::RunGuarded(pcp::kWhere, [&] {
        if (id == pcp::kCmdUpdateData) {
            sheet->UpdateConfiguredData();
        } else if (id == pcp::kCmdDetachTrend) {
            sheet->DetachTrend();
        } else {
            sheet->ShowSheetHelp();
        }
    });
    return true;
}

// Qt stacks override cursors, so each one set needs exactly one restore; nested calls therefore
// work. The guard keeps an exception from `body` from skipping the restore.
void PositionerConfigurePage::RunWithWaitCursor(const std::function<void()>& body) {
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    (void)kv::ui::RunGuarded(pcp::kWhere, body);
    QApplication::restoreOverrideCursor();
}

// If `body` throws, `leave` keeps its initial true, so a failure does not trap the user on the
// page.
bool PositionerConfigurePage::LeaveGuarded(const std::function<bool()>& body) {
    bool leave = true;
    kv::ui::RunGuarded(pcp::kWhere, [&] { leave = body(); });
    return leave;
}

void PositionerConfigurePage::RunGuardedHere(const std::function<void()>& body) {
    (void)kv::ui::RunGuarded(pcp::kWhere, body);
}

// The unit goes into the labels: "s" gives "Time 1 (s)". The byte arrays are named locals because
// only bare pointers into them are passed on, and these must stay valid until PositionErrorBox
// returns.
QGroupBox* PositionerConfigurePage::ErrorBox(const char* timeUnit, QFormLayout*& form) {
    const QByteArray time1 = QByteArray("Time 1 (") + timeUnit + ")";
    if (m_time2 == nullptr) {
        return PositionErrorBox(m_errorBand, {{time1.constData(), {m_time1Enable, m_time1}}}, form);
    }
    const QByteArray time2 = QByteArray("Time 2 (") + timeUnit + ")";
    return PositionErrorBox(m_errorBand,
                            {{time1.constData(), {m_time1Enable, m_time1}},
                             {time2.constData(), {m_time2Enable, m_time2}}},
                            form);
}

QGroupBox* PositionerConfigurePage::LimitsBox(QFormLayout*& form) {
    return PositionLimitsBox(
        {{m_tightEnable, m_tight}, {m_lowerEnable, m_lower}, {m_upperEnable, m_upper}}, form);
}

// unitsFirst only swaps the two rows. The units label is a member and not a plain text, so that a
// page can hide it together with its combo.
QGroupBox* PositionerConfigurePage::UnitsBox(const char* title, bool unitsFirst) {
    auto* box = new QGroupBox(QString::fromUtf8(title));
    auto* form = new QFormLayout(box);
    if (unitsFirst) {
        form->addRow(m_unitsLabel, m_units);
    }
    form->addRow(QStringLiteral("Language"), m_language);
    if (!unitsFirst) {
        form->addRow(m_unitsLabel, m_units);
    }
    return box;
}

// Needs a page whose options carry a transferLabel, because the label and edit of the second row
// are created only then. `below` may be null.
QGroupBox* PositionerConfigurePage::TransferBox(QCheckBox* below) {
    auto* box = new QGroupBox(QStringLiteral("Bumpless Transfer"));
    auto* form = new QFormLayout(box);
    form->addRow(m_bumpless);
    form->addRow(m_transferLabel, m_transferTime);
    if (below != nullptr) {
        form->addRow(below);
    }
    return box;
}

// The ids follow the list: 0 allows the buttons and 3 locks out all of them.
QGroupBox* PositionerConfigurePage::LocalButtonsBox() {
    return RadioGroupBox("Local Buttons", "buttonLock", m_buttonLock,
                         {"Allow Local Buttons", "Lock out Local Cal-Config",
                          "Lock out Local Manual", "Lock out all Buttons"});
}

// Air-to-Open gets id 0 and Air-to-Close id 1.
QGroupBox* PositionerConfigurePage::AirActionBox() {
    return RadioGroupBox("Air Action", "airAction", m_airAction, {"Air-to-Open", "Air-to-Close"});
}

QGroupBox* PositionerConfigurePage::ActingBox() {
    return RadioGroupBox("Actuator", "acting", m_acting, {"Single Acting", "Double Acting"});
}

// The ids are positions in `texts`, not characterization codes; a page whose list skips a code has
// to translate between the two.
QGroupBox* PositionerConfigurePage::CharacterizationBox(std::initializer_list<const char*> texts) {
    return RadioGroupBox("Characterization", "characterization", m_characterization, texts);
}

// The page's own line edits are connected without being listed. Combos, check boxes and radio
// groups are not: they must be passed in `clicked`, `groups` or `handlers`, or a change to them
// goes unnoticed.
void PositionerConfigurePage::ConnectEntries(
    const std::function<void()>& changed, std::initializer_list<QLineEdit*> more,
    std::initializer_list<QButtonGroup*> groups, std::initializer_list<QWidget*> clicked,
    std::initializer_list<std::pair<QCheckBox*, std::function<void()>>> handlers) {
    // m_showing is tested when the signal arrives, not when it is connected. Filling the entries
    // from code would otherwise look like a user's change. `changed` is copied into the lambda, as
    // the caller's function may be gone by then.
    const auto onChange = [this, changed] {
        if (!m_showing) {
            kv::ui::RunGuarded(pcp::kWhere, changed);
        }
    };
    std::vector<QLineEdit*> edits = {m_identity.tag,  m_identity.descriptor, m_identity.message,
                                     m_identity.date, m_identity.assembly,   m_identity.polling};
    if (m_transferTime != nullptr) {
        edits.push_back(m_transferTime);
    }
    edits.insert(edits.end(), {m_errorBand, m_time1});
    if (m_time2 != nullptr) {
        edits.push_back(m_time2);
    }
    edits.insert(edits.end(), {m_nearClosed, m_tight, m_lower, m_upper});
    edits.insert(edits.end(), more.begin(), more.end());
    for (QLineEdit* edit : edits) {
        // textEdited comes only from the user's typing, while textChanged also follows setText;
        // with the latter, m_showing is what keeps a refill from counting as a change.
        if (m_options.typedChangesOnly) {
            connect(edit, &QLineEdit::textEdited, this, onChange);
        } else {
            connect(edit, &QLineEdit::textChanged, this, onChange);
        }
    }
    for (QButtonGroup* group : groups) {
        connect(group, &QButtonGroup::idClicked, this, onChange);
    }
    for (QWidget* widget : clicked) {
        // `activated` and `clicked` come from the user, not from setCurrentIndex or setChecked. A
        // widget that is neither a combo nor a button is passed over without a connection.
        if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            connect(combo, &QComboBox::activated, this, onChange);
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            connect(button, &QAbstractButton::clicked, this, onChange);
        }
    }
    // These handlers do not look at m_showing; `clicked` is not emitted when code sets the check
    // mark.
    for (const auto& [box, handler] : handlers) {
        connect(box, &QCheckBox::clicked, this, kv::ui::Guarded(pcp::kWhere, handler));
    }
}

void PositionerConfigurePage::ConnectButton(QAbstractButton* button,
                                            const std::function<void()>& handler) {
    connect(button, &QAbstractButton::clicked, this, kv::ui::Guarded(pcp::kWhere, handler));
}

// The four flags are independent. `edits` covers the ordinary entries plus `more` and `groups`,
// while the bumpless pair, the polling address and Apply each follow their own flag. A widget with
// a flag of its own should not be listed in `more` as well, since the later calls would override
// it.
void PositionerConfigurePage::EnableEntries(bool edits, bool bumpless, bool polling, bool apply,
                                            std::initializer_list<QWidget*> more,
                                            std::initializer_list<QButtonGroup*> groups) {
    std::vector<QWidget*> widgets = {m_identity.tag,
                                     m_identity.descriptor,
                                     m_identity.message,
                                     m_identity.date,
                                     m_identity.assembly,
                                     m_errorBand,
                                     m_time1Enable,
                                     m_time1,
                                     m_time2Enable,
                                     m_time2,
                                     m_tightEnable,
                                     m_tight,
                                     m_lowerEnable,
                                     m_lower,
                                     m_upperEnable,
                                     m_upper,
                                     m_nearClosed,
                                     m_language,
                                     m_units};
    widgets.insert(widgets.end(), more.begin(), more.end());
    for (QWidget* widget : widgets) {
        // The second time's widgets are null on pages without one, and `more` may hold null
        // pointers too. The groups are not tested and must exist.
        if (widget != nullptr) {
            widget->setEnabled(edits);
        }
    }
    for (QButtonGroup* group : groups) {
        // A button group is not a widget and cannot be disabled as a whole, so its buttons are set
        // one by one.
        for (QAbstractButton* button : group->buttons()) {
            button->setEnabled(edits);
        }
    }
    m_bumpless->setEnabled(bumpless);
    if (m_transferTime != nullptr) {
        m_transferTime->setEnabled(bumpless);
    }
    m_identity.polling->setEnabled(polling);
    m_apply->setEnabled(apply);
}

// Hiding an edit here also takes it out of ReadNumberEdits, so its text is neither checked nor
// stored. The widgets must not be null, which matters for the optional ones.
void PositionerConfigurePage::ShowWidgets(std::initializer_list<std::pair<QWidget*, bool>> shown) {
    for (const auto& [widget, visible] : shown) {
        widget->setVisible(visible);
    }
}

}  // namespace kv::appkit

#pragma once
// What the Configure pages of the table-driven positioners (JVP, JVP2, JVP II XR) build alike
// with their widgets: named edits and check boxes, a group box of radio buttons numbered from 0,
// a group's checked radio set from a value and read back, a float as the pages show it, and the
// page itself (PositionerConfigurePage) from which each program's page derives. UI thread only.

#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QString>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "positioner/ConfigurePageState.h"
#include "ui/PropertyPage.h"

class QComboBox;
class QContextMenuEvent;
class QFormLayout;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QWidget;

namespace kv::appkit {

// An edit named `name`; `maxLength` 0 leaves its length open.
QLineEdit* ConfigureEdit(const char* name, int maxLength = 0);
QCheckBox* ConfigureCheck(const char* text, const char* name);
// A group box titled `title` (named `name` + "Frame") of one radio button per text (named `name`
// + its number), the buttons in `group` with the ids 0, 1, ...
QGroupBox* RadioGroupBox(const char* title, const char* name, QButtonGroup*& group,
                         std::initializer_list<const char*> texts);
// A check box with the edit it switches on, side by side in one row.
struct CheckedEdit {
    QCheckBox* check;
    QLineEdit* edit;
};
// "Position Error": the error band, then each time's row (its label, its Enable box beside its
// edit). `form` gets the box's form for the program's further rows.
QGroupBox* PositionErrorBox(QLineEdit* band,
                            std::initializer_list<std::pair<const char*, CheckedEdit>> times,
                            QFormLayout*& form);
// "Position Limits": each limit's check box beside its edit; `form` as above.
QGroupBox* PositionLimitsBox(std::initializer_list<CheckedEdit> limits, QFormLayout*& form);

// The identification edits of a Configure page, named "tag", "descriptor", "message", "date",
// "assemblyNumber" and "pollingAddress"; the texts limited to their fields' widths.
struct IdentityEdits {
    QLineEdit* tag;
    QLineEdit* descriptor;
    QLineEdit* message;
    QLineEdit* date;
    QLineEdit* assembly;
    QLineEdit* polling;
};
IdentityEdits MakeIdentityEdits();
// "Identification" (named "identityFrame"): one labelled row for each edit.
QGroupBox* IdentityBox(const IdentityEdits& edits);
// The page's frame on `page`: a column of boxes for each list, side by side, with `apply` under
// them at the right (and `left`, when given, at the left).
void LayOutConfigurePage(QWidget& page,
                         std::initializer_list<std::initializer_list<QGroupBox*>> columns,
                         QPushButton& apply, QPushButton* left = nullptr);
// The identity texts of a page's entries shown in and read from the edits. `Values` has tag,
// descriptor, message, date (texts), assembly and pollingAddress (numbers).
template <class Values>
void ShowIdentity(const IdentityEdits& e, const Values& v) {
    e.tag->setText(QString::fromStdString(v.tag));
    e.descriptor->setText(QString::fromStdString(v.descriptor));
    e.message->setText(QString::fromStdString(v.message));
    e.date->setText(QString::fromStdString(v.date));
    e.assembly->setText(QString::number(v.assembly));
    e.polling->setText(QString::number(v.pollingAddress));
}
template <class Values>
void ReadIdentityTexts(const IdentityEdits& e, Values& v) {
    v.tag = e.tag->text().toStdString();
    v.descriptor = e.descriptor->text().toStdString();
    v.message = e.message->text().toStdString();
    v.date = e.date->text().toStdString();
}

// Checks the radio of id `id` and clears the others (none for an id the group lacks).
void CheckRadio(QButtonGroup& group, int id);
// The checked radio's id, or `kept` when none is checked.
int CheckedRadioOr(const QButtonGroup& group, int kept);
// The shortest decimal text without an exponent that reads back as `value` (12.5 as "12.5",
// -250.38368F as "-250.38368"), as the pages show a float.
QString ConfigureFloatText(float value);

// An edit whose text is a number for one of the values: a real, a whole number, or a whole
// number of 0 or more. A hidden edit is not read (its value stays the page's).
struct NumberEdit {
    QLineEdit* edit = nullptr;
    float* real = nullptr;
    int* whole = nullptr;
    std::int64_t* count = nullptr;
};
// Reads the edits in order into their values; the first edit whose text is not its kind of
// number, or null when every edit was read. `message` gets the framework's prompt for it.
QLineEdit* ReadNumberEdits(const std::vector<NumberEdit>& edits, const char*& message);
// The prompt of a refused entry, then the focus on its edit with the text selected.
void RefuseEntry(QLineEdit& edit, const char* message, const char* title);

// The Configure page of the table-driven positioners (JVP, JVP2, JVP II XR) as far as its widgets
// go alike: the identification edits, the bumpless transfer box, the position error times, the
// position limits with their boxes, the near closed value, language and pressure units, the
// characterization, air action, actuator and local button radios, Apply, the page's commands in
// its menus and the sheet's commands among them. The program's page derives from it and keeps
// what is its own: its rows and texts, its model, its further controls. Its entries are read and
// shown through a ConfigureBindings table of the program's values.

// Which edits, radios and boxes of the page hold which of the program's values (`Values` has
// the identity fields ShowIdentity names). Reals are read in the table's order, then the
// polling address, the whole numbers, the assembly number.
template <class Values>
struct ConfigureBindings {
    std::vector<std::pair<QLineEdit*, float Values::*>> reals;
    std::vector<std::pair<QLineEdit*, int Values::*>> wholes;
    std::vector<std::pair<QButtonGroup*, int Values::*>> radios;
    std::vector<std::pair<QCheckBox*, bool Values::*>> checks;
};

// The model's view of a page whose entries are read by one Parse: with a prompt for a bad entry
// (ReadValues) or without one (PeekValues, the change test).
template <class View, class Values>
class ParsedConfigureView : public View {
public:
    std::optional<Values> ReadValues(const Values& values) override { return Parse(values, true); }
    std::optional<Values> PeekValues(const Values& values) override { return Parse(values, false); }

protected:
    virtual std::optional<Values> Parse(const Values& values, bool report) = 0;
};

// An entry of the page's menus: its command, its text's symbol in the program's library, and
// whether only the menu bar's Tools menu has it (0 is a separator).
struct ConfigureMenuEntry {
    int id;
    const char* symbol;
    bool toolsOnly = false;
};

// The shapes the three pages differ in.
struct ConfigurePageOptions {
    const char* bumplessText = "Bumpless Transfer Enable";
    // A Time 2 beside Time 1 in the Position Error box.
    bool time2 = true;
    // A transfer time under the bumpless box (its label's text).
    const char* transferLabel = nullptr;
    // A change counts only when the user types it (not when a handler sets a text).
    bool typedChangesOnly = false;
    // The pop-up menu's right edge at the click point.
    bool menuLeftOfClick = false;
    // The menu actions' object names: the prefix, then the command id.
    const char* actionPrefix = "configure";
};

class PositionerConfigurePage : public kv::ui::PropertyPage {
    Q_OBJECT

public:
    explicit PositionerConfigurePage(const ConfigurePageOptions& options,
                                     QWidget* parent = nullptr);
    ~PositionerConfigurePage() override;

    // Runs a menu command of the page.
    virtual void OnCommand(int id) = 0;

protected:
    // The page's menus: the entries of `entries` (the Tools-only ones in the Tools menu only),
    // each enabled as `enabled` says and running OnCommand.
    void AddMenuEntries(QMenu& menu, std::span<const ConfigureMenuEntry> entries, bool toolsMenu,
                        const std::function<bool(int id)>& enabled);
    // The right-click pop-up's entries.
    virtual void BuildPopupMenu(QMenu& menu) = 0;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // The sheet's own commands from the page's menus: Update Data, Detach Trend and Help; false
    // for another command.
    bool RunSheetCommand(int id);
    // `body` under the wait cursor, its exception reported.
    void RunWithWaitCursor(const std::function<void()>& body);
    // `body` guarded; true (leave the page) when it threw.
    bool LeaveGuarded(const std::function<bool()>& body);
    void RunGuardedHere(const std::function<void()>& body);

    // The boxes of the shared rows. `form` gets each box's form for the program's further rows.
    QGroupBox* ErrorBox(const char* timeUnit, QFormLayout*& form);
    QGroupBox* LimitsBox(QFormLayout*& form);
    QGroupBox* UnitsBox(const char* title, bool unitsFirst);
    QGroupBox* TransferBox(QCheckBox* below = nullptr);
    QGroupBox* LocalButtonsBox();
    QGroupBox* AirActionBox();
    QGroupBox* ActingBox();
    QGroupBox* CharacterizationBox(std::initializer_list<const char*> texts);

    // `changed` after a change of an entry (not while the page shows values), for the shared
    // entries and `more`; each box of `handlers` runs its own handler instead.
    void ConnectEntries(
        const std::function<void()>& changed, std::initializer_list<QLineEdit*> more,
        std::initializer_list<QButtonGroup*> groups, std::initializer_list<QWidget*> clicked,
        std::initializer_list<std::pair<QCheckBox*, std::function<void()>>> handlers);
    void ConnectButton(QAbstractButton* button, const std::function<void()>& handler);

    // The shared entry controls and `more` enabled as `edits`, the buttons of `groups` too; the
    // bumpless box (with the transfer time) as `bumpless`, the polling address, Apply.
    void EnableEntries(bool edits, bool bumpless, bool polling, bool apply,
                       std::initializer_list<QWidget*> more,
                       std::initializer_list<QButtonGroup*> groups);
    static void ShowWidgets(std::initializer_list<std::pair<QWidget*, bool>> shown);

    // The entries of `bindings` read over a copy of `values`; `more` adds the program's number
    // edits after the reals. None, with the prompt when `report`, for an edit that is not a
    // number of its kind.
    // The shared edits and boxes bound to their PositionerEntries fields: the reals in the order
    // they are read (error band, the times, near closed, the limits), then the boxes.
    template <class Values>
    ConfigureBindings<Values> EntryBindings() const {
        using E = PositionerEntries;
        ConfigureBindings<Values> b;
        b.reals = {{m_errorBand, &E::errorBand}, {m_time1, &E::time1}};
        b.checks = {{m_bumpless, &E::bumpless}, {m_time1Enable, &E::time1Enable}};
        if (m_time2 != nullptr) {
            b.reals.push_back({m_time2, &E::time2});
            b.checks.push_back({m_time2Enable, &E::time2Enable});
        }
        b.reals.insert(b.reals.end(), {{m_nearClosed, &E::nearClosed},
                                       {m_tight, &E::tightShutoff},
                                       {m_lower, &E::lowerLimit},
                                       {m_upper, &E::upperLimit}});
        b.checks.insert(b.checks.end(), {{m_tightEnable, &E::tightShutoffEnable},
                                         {m_lowerEnable, &E::lowerLimitEnable},
                                         {m_upperEnable, &E::upperLimitEnable}});
        return b;
    }

    template <class Values, class More>
    std::optional<Values> ReadEntries(const ConfigureBindings<Values>& bindings,
                                      const Values& values, bool report, const char* title,
                                      More&& more) {
        Values v = values;
        std::vector<NumberEdit> edits;
        for (const auto& [edit, member] : bindings.reals) {
            edits.push_back({edit, &(v.*member)});
        }
        more(v, edits);
        edits.push_back({m_identity.polling, nullptr, &v.pollingAddress});
        for (const auto& [edit, member] : bindings.wholes) {
            edits.push_back({edit, nullptr, &(v.*member)});
        }
        edits.push_back({m_identity.assembly, nullptr, nullptr, &v.assembly});
        const char* message = nullptr;
        if (QLineEdit* refused = ReadNumberEdits(edits, message)) {
            if (report) {
                RefuseEntry(*refused, message, title);
            }
            return std::nullopt;
        }
        ReadIdentityTexts(m_identity, v);
        for (const auto& [group, member] : bindings.radios) {
            v.*member = CheckedRadioOr(*group, v.*member);
        }
        for (const auto& [box, member] : bindings.checks) {
            v.*member = box->isChecked();
        }
        return v;
    }
    template <class Values>
    void ShowEntries(const ConfigureBindings<Values>& bindings, const Values& v) {
        for (const auto& [edit, member] : bindings.reals) {
            edit->setText(ConfigureFloatText(v.*member));
        }
        ShowIdentity(m_identity, v);
        for (const auto& [edit, member] : bindings.wholes) {
            edit->setText(QString::number(v.*member));
        }
        for (const auto& [group, member] : bindings.radios) {
            CheckRadio(*group, v.*member);
        }
        for (const auto& [box, member] : bindings.checks) {
            box->setChecked(v.*member);
        }
    }

    // The page's own ShowValues changes the fields: no change is counted for those.
    bool m_showing = false;
    IdentityEdits m_identity;
    QCheckBox* m_bumpless;
    QLineEdit* m_transferTime = nullptr;
    QLabel* m_transferLabel = nullptr;
    QLineEdit* m_errorBand;
    QCheckBox* m_time1Enable;
    QLineEdit* m_time1;
    QCheckBox* m_time2Enable = nullptr;
    QLineEdit* m_time2 = nullptr;
    QCheckBox* m_tightEnable;
    QLineEdit* m_tight;
    QCheckBox* m_lowerEnable;
    QLineEdit* m_lower;
    QCheckBox* m_upperEnable;
    QLineEdit* m_upper;
    QLineEdit* m_nearClosed;
    QComboBox* m_language;
    QLabel* m_unitsLabel;
    QComboBox* m_units;
    QPushButton* m_apply;
    QButtonGroup* m_characterization = nullptr;
    QButtonGroup* m_airAction = nullptr;
    QButtonGroup* m_acting = nullptr;
    QButtonGroup* m_buttonLock = nullptr;

private:
    ConfigurePageOptions m_options;
};

}  // namespace kv::appkit

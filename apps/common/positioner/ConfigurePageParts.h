#pragma once
// What the Configure pages of the table-driven positioners (JVP II XR, JVP2) build alike with
// their widgets: named edits and check boxes, a group box of radio buttons numbered from 0, a
// group's checked radio set from a value and read back, and a float as the pages show it. UI
// thread only.

#include <QLineEdit>
#include <QString>
#include <cstdint>
#include <initializer_list>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QFormLayout;
class QGroupBox;
class QLineEdit;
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
// them at the right.
void LayOutConfigurePage(QWidget& page,
                         std::initializer_list<std::initializer_list<QGroupBox*>> columns,
                         QPushButton& apply);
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

}  // namespace kv::appkit

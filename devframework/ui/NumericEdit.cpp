/*
 * Both public functions pass their own parser and message to one template, which writes the
 * caller's value only after a successful parse. A refused entry goes through the notifier's box
 * and then back to the field.
 */
#include "ui/NumericEdit.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <optional>
#include <string>

#include "helpers/NumericEntry.h"
#include "kv/platform/Notifier.h"
#include "ui/QtNotifier.h"

namespace kv::ui {

namespace {

// Tells the user, then gives the field back for another try.
void RefuseEntry(QLineEdit& edit, const char* message) {
    platform::GetNotifier().MessageBox(message,
                                       QGuiApplication::applicationDisplayName().toStdString(),
                                       MB_OK, QtNotifier::WindowToken(&edit));
    edit.setFocus(Qt::OtherFocusReason);
    // With the whole text selected, the next key typed replaces the refused entry.
    edit.selectAll();
}

// T is deduced from value alone, so parse must return something that converts to std::optional<T>.
template <class T, class Parse>
bool ReadEntry(QLineEdit& edit, T& value, Parse parse, const char* message) {
    const std::string text = edit.text().toStdString();
    const std::optional<T> parsed = parse(text);
    if (!parsed) {
        RefuseEntry(edit, message);
        return false;
    }
    value = *parsed;
    return true;
}

}  // namespace

bool GetIntegerFromEdit(QLineEdit& edit, std::int32_t& value) {
    return ReadEntry(edit, value, devframework::ParseIntegerEntry,
                     devframework::kIntegerEntryMessage);
}

bool GetNumberFromEdit(QLineEdit& edit, float& value) {
    return ReadEntry(edit, value, devframework::ParseNumberEntry,
                     devframework::kNumberEntryMessage);
}

}  // namespace kv::ui

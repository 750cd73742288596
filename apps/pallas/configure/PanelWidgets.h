#pragma once
// The controls of the Configure page's panels: named line edits and drop-down lists built one
// way, and the selections and texts read back. UI thread only.

#include <span>
#include <string>

class QComboBox;
class QLineEdit;
class QString;
class QWidget;

namespace kv::pallas {

// What a line edit lets be typed: anything, digits only, or digits with one point.
enum class EditKind { Text, Digits, Decimal };
// A line edit named `name`; `maxLength` 0 leaves the length open.
QLineEdit* PanelEdit(QWidget* parent, const char* name, int maxLength, EditKind kind);
// A drop-down list named `name` with `items`.
QComboBox* PanelCombo(QWidget* parent, const char* name, std::span<const char* const> items);
QString PanelText(const std::string& text);
std::string EditText(const QLineEdit* edit);

}  // namespace kv::pallas

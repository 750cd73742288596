#pragma once
// Numbers typed into edit fields: the entry rules of kv::devframework's numeric entry parser
// applied to a QLineEdit. On a refused entry the user gets the box "Please enter an integer" or
// "Please enter a number" (OK, owned by the field's window), the focus goes back to the field and
// its whole text is selected; the value is left unchanged. UI thread only.

#include <cstdint>

class QLineEdit;

namespace kv::ui {

// True with `value` set when the field holds an integer entry.
bool GetIntegerFromEdit(QLineEdit& edit, std::int32_t& value);
// True with `value` set when the field holds a number entry.
bool GetNumberFromEdit(QLineEdit& edit, float& value);

}  // namespace kv::ui

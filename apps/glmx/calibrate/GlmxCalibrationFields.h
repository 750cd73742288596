#pragma once
// The entry fields of the calibration pages: a line edit named for tests, and the reads of its
// entry as a number (float fields) or as a text that must read as one (the gravities). A refused
// entry leaves the value as it was; reported, it gets the framework's box and its field the
// focus, read quietly (a change test) it only answers false. UI thread only.

#include <string>

class QLineEdit;

namespace kv::glmx {

QLineEdit* CalField(const char* name);
bool TakeNumber(QLineEdit& field, float& value, bool report = true);
bool TakeNumberText(QLineEdit& field, std::string& text, bool report = true);
void ShowNumber(QLineEdit& field, float value);

}  // namespace kv::glmx

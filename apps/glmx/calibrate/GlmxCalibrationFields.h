#pragma once
// The entry fields of the calibration pages: a line edit named for tests, and the reads of its
// entry as a number (float fields) or as a text that must read as one (the gravities). A refused
// entry gets the framework's box, its field the focus, and the value stays as it was. UI thread
// only.

#include <string>

class QLineEdit;

namespace kv::glmx {

QLineEdit* CalField(const char* name);
bool TakeNumber(QLineEdit& field, float& value);
bool TakeNumberText(QLineEdit& field, std::string& text);
void ShowNumber(QLineEdit& field, float value);

}  // namespace kv::glmx

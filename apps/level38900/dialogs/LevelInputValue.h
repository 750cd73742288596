#pragma once
// Orlent 38900's kinds of one-field entry on the framework's Input Value dialog: 0 text, 1
// integer, 2 number, 3 device password (17 characters at most: 16 hexadecimal digits and one
// space), 4 integer 0 to 24855, 5 integer -32766 to 32766. UI thread.

class CInputValueDlg;

namespace kv::level38900 {

enum class LevelInputKind {
    Text = 0,
    Integer = 1,
    Number = 2,
    Password = 3,
    Minutes = 4,
    Signed = 5
};

inline constexpr int kPasswordMaxChars = 17;

// Sets the dialog's type and entry options for `kind`.
void ConfigureLevelInputValue(CInputValueDlg& dialog, LevelInputKind kind);

}  // namespace kv::level38900

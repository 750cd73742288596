#pragma once
// Orlent 38900's kinds of one-field entry on the framework's Input Value dialog: 0 text, 1
// integer, 2 number, 3 device password (17 characters at most: 16 hexadecimal digits and one
// space), 4 integer 0 to 24855, 5 integer -32766 to 32766. Kinds 1 and 2 filter what is typed
// through the numeric entry filter (controls/CRangeEdit.h): at most 8 whole digits and no minus
// sign for integers, 6 whole digits and 2 decimals for numbers, unless the caller gives other
// limits. UI thread.

#include <optional>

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

// The shape of the numeric filter of kinds 1 and 2: whole digits (negative: no minus sign)
// and decimal places, as the numeric entry fields take them.
struct LevelNumericLimits {
    int wholeDigits;
    int decimals;
};
inline constexpr LevelNumericLimits kLevelIntegerLimits{-8, 0};
inline constexpr LevelNumericLimits kLevelNumberLimits{6, 2};

// Sets the dialog's type and entry options for `kind`; `limits` replaces the filter's shape of
// kinds 1 and 2.
void ConfigureLevelInputValue(CInputValueDlg& dialog, LevelInputKind kind,
                              std::optional<LevelNumericLimits> limits = std::nullopt);

}  // namespace kv::level38900

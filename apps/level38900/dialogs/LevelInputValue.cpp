/*
 * Turns an entry kind into settings on the Input Value dialog: the value type, plus a typing
 * filter, a character set or a range with its message where the kind needs one. Nothing is checked
 * here; the dialog applies the settings later.
 */
#include "dialogs/LevelInputValue.h"

#include "controls/CRangeEdit.h"
#include "dialogs/CInputValueDlg.h"

namespace kv::level38900 {

namespace level_input_value {

constexpr char kHexDigitsAndSpace[] = "0123456789abcdefABCDEF ";
constexpr std::int32_t kMinutesMax = 24855;
constexpr std::int32_t kSignedLimit = 32766;

// The dialog prepares its field at every opening: the filter goes on once.
std::function<void(QLineEdit&)> NumericFilterOf(LevelNumericLimits limits) {
    // Captures the limits by value, because the dialog calls this function after the configuring
    // call has returned.
    return [limits](QLineEdit& edit) {
        // The search covers direct children of the edit only, so a second opening finds the first
        // filter as long as the filter is parented to the edit; Qt then also deletes it with the
        // edit.
        if (edit.findChild<NumericEditFilter*>(QString(), Qt::FindDirectChildrenOnly) == nullptr) {
            new NumericEditFilter(edit, limits.wholeDigits, limits.decimals);
        }
    };
}

}  // namespace level_input_value

using namespace level_input_value;

// Sets only the members its kind needs and resets none, so a dialog configured earlier for another
// kind would keep that kind's filter or range.
void ConfigureLevelInputValue(CInputValueDlg& dialog, LevelInputKind kind,
                              std::optional<LevelNumericLimits> limits) {
    switch (kind) {
        case LevelInputKind::Text:
            dialog.m_ValueType = 0;
            break;
        case LevelInputKind::Integer:
            dialog.m_ValueType = CInputValueDlg::kIntegerType;
            // Without limits from the caller this is {-8, 0}: eight whole digits, no minus sign,
            // no decimals.
            dialog.m_PrepareEdit = NumericFilterOf(limits.value_or(kLevelIntegerLimits));
            break;
        case LevelInputKind::Number:
            dialog.m_ValueType = CInputValueDlg::kFloatType;
            dialog.m_PrepareEdit = NumericFilterOf(limits.value_or(kLevelNumberLimits));
            break;
        case LevelInputKind::Password:
            dialog.m_ValueType = 0;
            dialog.m_MaxChars = kPasswordMaxChars;
            dialog.m_EmptyMessage = "Please enter the password.";
            dialog.m_AllowedChars = kHexDigitsAndSpace;
            dialog.m_CharsRefusedMessage = "Non-hexadecimal characters found.";
            break;
        case LevelInputKind::Minutes:
            dialog.m_ValueType = CInputValueDlg::kIntegerType;
            // The range and its message belong together; a new limit must be changed in both.
            dialog.m_IntRange = std::pair{0, kMinutesMax};
            dialog.m_RangeMessage = "Please enter an integer between 0 and 24855.";
            break;
        case LevelInputKind::Signed:
            dialog.m_ValueType = CInputValueDlg::kIntegerType;
            dialog.m_IntRange = std::pair{-kSignedLimit, kSignedLimit};
            dialog.m_RangeMessage = "invalid input";
            break;
    }
}

}  // namespace kv::level38900

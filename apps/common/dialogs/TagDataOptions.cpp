/*
 * Switches three options on in a tag-data dialog, the third being a date parser that passes its
 * arguments unchanged to ParseLooseHartDate and returns its result.
 */
#include "dialogs/TagDataOptions.h"

#include "dialogs/CInputTagDataDlg.h"
#include "hart/LooseHartDate.h"

namespace kv::appkit {

namespace {

int ParseWithProgramMonthCodes(std::uint8_t& day, std::uint8_t& month, std::uint8_t& year,
                               std::string_view text) {
    return ParseLooseHartDate(day, month, year, text);
}

}  // namespace

void UseLooseTagDataOptions(CInputTagDataDlg& dialog) {
    dialog.m_UseCallerDate = true;
    dialog.m_TrimTrailingBlanks = true;
    dialog.m_ParseDate = &ParseWithProgramMonthCodes;
}

}  // namespace kv::appkit

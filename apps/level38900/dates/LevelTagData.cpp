#include "dates/LevelTagData.h"

#include "dates/LevelDate.h"
#include "dialogs/CInputTagDataDlg.h"

namespace kv::level38900 {

namespace {

int ParseWithProgramMonthCodes(std::uint8_t& day, std::uint8_t& month, std::uint8_t& year,
                               std::string_view text) {
    return ParseHartDate(day, month, year, text);
}

}  // namespace

void UseLevelTagDataOptions(CInputTagDataDlg& dialog) {
    dialog.m_UseCallerDate = true;
    dialog.m_TrimTrailingBlanks = true;
    dialog.m_ParseDate = &ParseWithProgramMonthCodes;
}

}  // namespace kv::level38900

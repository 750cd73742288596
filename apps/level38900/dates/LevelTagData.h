#pragma once
// The framework's tag-data dialog as Orlent 38900 opens it: the date field shows the date bytes
// the caller preset, the tag and descriptor open without their padding blanks, and the date is
// read by the program's own reader (no calendar check, any length) with its refusal sUTIL5.
// UI thread.

class CInputTagDataDlg;

namespace kv::level38900 {

void UseLevelTagDataOptions(CInputTagDataDlg& dialog);

}  // namespace kv::level38900

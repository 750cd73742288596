#pragma once
// The framework's tag-data dialog as Orlent 38900 and Orlent JVP2 open it: the date field shows
// the date bytes the caller preset, the tag and descriptor open without their padding blanks,
// and the date is read by the loose reader (no calendar check, any length) with its refusal
// sUTIL5. UI thread.

class CInputTagDataDlg;

namespace kv::appkit {

void UseLooseTagDataOptions(CInputTagDataDlg& dialog);

}  // namespace kv::appkit

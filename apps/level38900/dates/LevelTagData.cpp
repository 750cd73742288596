/*
 * Hands the caller's tag-data dialog to the shared loose option set unchanged.
 */
#include "dates/LevelTagData.h"

#include "dialogs/TagDataOptions.h"

namespace kv::level38900 {

void UseLevelTagDataOptions(CInputTagDataDlg& dialog) {
    kv::appkit::UseLooseTagDataOptions(dialog);
}

}  // namespace kv::level38900

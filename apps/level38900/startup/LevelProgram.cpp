#include "startup/LevelProgram.h"

#include "sheet/LevelSheet.h"
#include "startup/PallasGlobals.h"
#include "startup/PallasProgram.h"

namespace kv::level38900 {

void LevelProgram::RunSheet() {
    LevelSheet sheet(QString::fromStdString(kv::pallas::Pallas().sheetTitle));
    sheet.SetControllerFlag(ControllerFlag());
    sheet.RebuildPages();
    kv::pallas::RunMainSheet(sheet);
}

}  // namespace kv::level38900

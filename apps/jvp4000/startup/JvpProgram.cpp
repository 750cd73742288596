/*
 * Builds the pages and then the sheet over them, so that the sheet is destroyed first, and skips
 * the run when there is no sheet.
 */
#include "startup/JvpProgram.h"

#include <memory>

#include "monitor/MonitorPage.h"
#include "sheet/JvpSheet.h"
#include "sheet/MainSheet.h"
#include "startup/PallasProgram.h"

namespace kv::jvp4000 {

void JvpProgram::RunSheet() {
    JvpPages pages(&MakeMonitorPage);
    const std::unique_ptr<kv::appkit::MainSheet> sheet = CreateJvpSheet(pages);
    if (sheet != nullptr) {
        kv::pallas::RunMainSheet(*sheet);
    }
}

}  // namespace kv::jvp4000

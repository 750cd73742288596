#include "startup/GlmxProgram.h"

#include "sheet/GlmxSheet.h"
#include "sheet/RunMainSheet.h"
#include "startup/GlmxGlobals.h"
#include "startup/GlmxProgramPages.h"

namespace kv::glmx {

std::unique_ptr<GlmxPages> GlmxProgram::MakePages() {
    return std::make_unique<GlmxProgramPages>();
}

void GlmxProgram::RunModal(GlmxSheet& sheet) {
    kv::appkit::RunMainSheet(sheet);
}

void GlmxProgram::RunSheet() {
    const std::unique_ptr<GlmxPages> pages = MakePages();
    GlmxSheet sheet(QString::fromStdString(Glmx().sheetCaption), *pages);
    if (Glmx().startAborted) {
        return;
    }
    // The Monitor page adds the other pages once it has read the device; while the program has
    // no Monitor page of its own they come at once.
    if (pages->Hooks().monitor == nullptr) {
        sheet.AddPages();
    }
    RunModal(sheet);
}

}  // namespace kv::glmx

#pragma once
// The start-up with its main sheet: what main() runs. The sheet is built over the program's
// pages; an offline start whose data-file loader loads nothing ends here without a window.

#include <memory>

#include "startup/GlmxStartup.h"

namespace kv::glmx {

class GlmxPages;
class GlmxSheet;

class GlmxProgram : public GlmxStartup {
protected:
    void RunSheet() override;
    // The program's pages (tests give fakes).
    virtual std::unique_ptr<GlmxPages> MakePages();
    // Runs the sheet modally; returns when it has closed.
    virtual void RunModal(GlmxSheet& sheet);
};

}  // namespace kv::glmx

#pragma once
// The Tools menu of a GLMX data page, also its pop-up menu at the right mouse button: Report
// Setup, Report, a separator, Detach Trend (greyed while the trend has its own window) and Help
// with the page's help context. Report Setup, Report and Detach Trend are the sheet's commands.
// UI thread only.

class QMenu;

namespace kv::ui {
class PropertyPage;
}

namespace kv::glmx {

class GlmxPages;

void FillGlmxPageMenu(QMenu& menu, GlmxPages& pages, kv::ui::PropertyPage& page, int helpContext);

}  // namespace kv::glmx

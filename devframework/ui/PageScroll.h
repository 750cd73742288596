#pragma once
// Sheets whose pages scroll: each page of the sheet shows in a scroll area of its tab, so that a
// page keeps its own minimum size and scrolls where the window is smaller, instead of being
// squeezed; the sheet opens (and grows, as pages join) at the size its largest page asks for, as
// far as the screen's free area allows. UI thread only.

#include <QSize>

namespace kv::ui {

class PropertySheet;

// Before the sheet's first page is added.
void SetPagesScroll(PropertySheet& sheet);
bool PagesScroll(const PropertySheet& sheet);
// Grows the window to the size its pages ask for, and to at least `least`, bounded by the
// screen's free area; a window that is larger already (the user made it so) stays as it is.
void FitSheetToPages(PropertySheet& sheet, QSize least = {});

}  // namespace kv::ui

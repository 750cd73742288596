#pragma once
// What the Monitor pages of the table-driven positioners build and do alike with their widgets:
// read-out fields, colours given as 0xRRGGBB, the program's texts as QString, the page's wait
// cursor, the sheet's mode text and lamp, the trend page that takes the Monitor's work, a menu
// filled from its items, and the rows of the "Device" box the Monitor and Calibrate pages show.
// UI thread only.

#include <QColor>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "positioner/PositionerMonitor.h"

class QFormLayout;
class QLineEdit;
class QMenu;
class QWidget;

namespace kv::appkit {

class CTrendPage;
class MainSheet;
class SheetHost;

// A read-only edit named `objectName`.
QLineEdit* MonitorReadOut(const char* objectName);
QColor RgbColour(std::uint32_t rgb);
// The program's text of `symbol`; empty when its library has none.
QString ProgramQText(const char* symbol);
// The position scale's caption: the program's texts `<prefix>1`, `<prefix>2` and `<prefix>3`
// joined by " / ".
QString MonitorScaleCaption(const std::string& prefix);
// The rows of a page's "Device" box after its tag (and whatever the page puts after the tag):
// Descriptor, Message, Date and Assembly Number.
void AddDeviceTextRows(QFormLayout& form, QWidget* descriptor, QWidget* message, QWidget* date,
                       QWidget* assembly);

// The page's wait cursor: each On is undone by one Off; an Off without an On does nothing.
class WaitCursorCount {
public:
    void Set(bool on);

private:
    int m_count = 0;
};

// The sheet's mode text and its lamp, unlit, in `colour`; nothing without a sheet.
void ShowSheetMode(SheetHost* sheet, const std::string& text, std::uint32_t colour);

// The trend page that takes the Monitor's work: the current one, else the sheet's own.
CTrendPage* TrendPageInUse(MainSheet* sheet);
// One sample to the current trend page. After a re-attach none is current until the next
// sample: the sheet's own page then becomes the current one.
void AddMonitorTrendSample(MainSheet* sheet);

// Fills `menu` with `items` in order; choosing one runs `run` with its id.
void FillMonitorMenu(QMenu& menu, const std::vector<MonitorMenuItem>& items,
                     const std::function<void(int id)>& run);

}  // namespace kv::appkit

#pragma once
// The rows of lamps on JVp4000's and 38900's Status pages: each fault's current and history lamp
// and its name, laid out in columns of a grid, and the tab bar of the fault groups. UI thread only.

#include <QColor>
#include <QString>
#include <span>
#include <vector>

class QGridLayout;
class QLabel;
class QTabBar;
class QWidget;

namespace kv::ui {
class IndicatorLamp;
}

namespace kv::appkit {

struct FaultLampRow {
    kv::ui::IndicatorLamp* current = nullptr;
    kv::ui::IndicatorLamp* history = nullptr;
    QLabel* name = nullptr;

    void Show(bool shown);
};

// How the rows lie in the grid: from line 1 down, `rowsPerColumn` rows a column, each column
// `cellsPerRow` cells wide (current lamp, history lamp, name), the name cells of `columns`
// columns stretching. The widgets' object names are the prefixes with the row's number.
struct FaultLampGrid {
    int rowsPerColumn = 12;
    int cellsPerRow = 3;
    int columns = 3;
    const char* currentName = "faultCurrent";
    const char* historyName = "faultHistory";
    const char* nameName = "faultName";
};

// Creates the rows' widgets under `parent` and places them in `grid`.
void AddFaultLampRows(QWidget* parent, QGridLayout& grid, std::span<FaultLampRow> rows,
                      const FaultLampGrid& look);
// Every lamp takes its colours and every row and header is hidden until a group is shown.
void HideFaultLampRows(std::span<FaultLampRow> rows, std::span<QLabel* const> headers,
                       const QColor& unlit, const QColor& lit);
// The tab bar holds `captions` with tab `current` chosen, without a change signal on the way.
void FillFaultTabs(QTabBar& tabs, const std::vector<QString>& captions, int current);

}  // namespace kv::appkit

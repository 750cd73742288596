/*
 * Creates two lamps and a name label per row, places them in the grid one column after another,
 * and resets them to a recoloured, hidden state. The rows hold plain pointers to widgets that the
 * parent owns, so AddFaultLampRows must fill them before HideFaultLampRows or Show uses them.
 * Filling the tab bar is independent of the rows.
 */
#include "status/FaultLampRows.h"

#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QTabBar>

#include "ui/IndicatorLamp.h"

namespace kv::appkit {

void FaultLampRow::Show(bool shown) {
    current->setVisible(shown);
    history->setVisible(shown);
    name->setVisible(shown);
}

void AddFaultLampRows(QWidget* parent, QGridLayout& grid, std::span<FaultLampRow> rows,
                      const FaultLampGrid& look) {
    for (int n = 0; n < static_cast<int>(rows.size()); ++n) {
        FaultLampRow& row = rows[static_cast<std::size_t>(n)];
        row.current = new kv::ui::IndicatorLamp(parent);
        row.history = new kv::ui::IndicatorLamp(parent);
        row.name = new QLabel(parent);
        row.current->setObjectName(QString::fromUtf8(look.currentName) + QString::number(n));
        row.history->setObjectName(QString::fromUtf8(look.historyName) + QString::number(n));
        row.name->setObjectName(QString::fromUtf8(look.nameName) + QString::number(n));
        const int line = 1 + n % look.rowsPerColumn;
        const int column = (n / look.rowsPerColumn) * look.cellsPerRow;
        grid.addWidget(row.current, line, column);
        grid.addWidget(row.history, line, column + 1);
        grid.addWidget(row.name, line, column + 2);
    }
    for (int c = 0; c < look.columns; ++c) {
        // The name is the third cell of its group: columns 2, 5 and 8 for three groups.
        grid.setColumnStretch(c * look.cellsPerRow + 2, 1);
    }
}

void HideFaultLampRows(std::span<FaultLampRow> rows, std::span<QLabel* const> headers,
                       const QColor& unlit, const QColor& lit) {
    for (FaultLampRow& row : rows) {
        for (kv::ui::IndicatorLamp* lamp : {row.current, row.history}) {
            lamp->SetUnlitColor(unlit);
            lamp->SetLitColor(lit);
        }
        row.Show(false);
    }
    for (QLabel* header : headers) {
        header->hide();
    }
}

void FillFaultTabs(QTabBar& tabs, const std::vector<QString>& captions, int current) {
    // Removing and adding tabs moves the current index. The blocker lasts until the return, so
    // callers must show the chosen group themselves.
    const QSignalBlocker quiet(&tabs);
    while (tabs.count() > 0) {
        tabs.removeTab(0);
    }
    for (const QString& caption : captions) {
        tabs.addTab(caption);
    }
    tabs.setCurrentIndex(current);
}

}  // namespace kv::appkit

/*
 * Shows the results of one kind as a read-only grid whose cells, spans and widths come from the
 * model. The constructor leaves the table empty; OnInitDialog gets the grid once, has ShowGrid
 * fill the table and then sizes the window from it. The CSV text is built from the model, so it
 * does not depend on the table being filled.
 */
#include "diagnostics/CDiagResultDlg.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "report/ReportPicture.h"

namespace kv::appkit {

namespace {
// Pixels added to the measured cells. The margin counts twice, for both sides, so an empty grid
// would give a width of 24 and a height of 74.
constexpr int kGridMargin = 10;
constexpr int kGridFrame = 4;
constexpr int kButtonRow = 50;
}  // namespace

CDiagResultDlg::CDiagResultDlg(DiagDataKind kind, std::vector<float> result1,
                               std::vector<float> result2, std::vector<float> result3,
                               QWidget* parent, DiagResultOptions options)
    : DialogBase(parent, Frame::WithSystemMenu),
      m_model(kind, std::move(result1), std::move(result2), std::move(result3), std::move(options)),
      m_grid(Named(new QTableWidget, kIdGrid)) {
    setObjectName(QStringLiteral("diagResultDialog"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The grid's own first rows and first column serve as headings, so Qt's are hidden.
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(MakeButton(IDOK, QStringLiteral("OK"), true));
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kGridMargin, kGridMargin, kGridMargin, kGridMargin);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
}

std::string CDiagResultDlg::GridAsCsv() const {
    // Qualified because the member of the same name hides the free function.
    return kv::appkit::GridAsCsv(m_model.Grid());
}

// ShowGrid has to run before the sums, since it settles the column widths and row heights they
// read.
void CDiagResultDlg::OnInitDialog() {
    const ResultGrid grid = m_model.Grid();
    setWindowTitle(QString::fromStdString(grid.title));
    ShowGrid(grid);
    // The window fits the whole grid: no scrolling for at most three curves.
    int width = 2 * kGridMargin + kGridFrame;
    for (int column = 0; column < grid.Columns(); ++column) {
        width += m_grid->columnWidth(column);
    }
    int height = 2 * kGridMargin + kGridFrame + kButtonRow;
    for (int row = 0; row < grid.Rows(); ++row) {
        height += m_grid->rowHeight(row);
    }
    resize(width, height);
}

void CDiagResultDlg::ShowGrid(const ResultGrid& grid) {
    // Spans outlast a change of cells, so earlier ones are cleared before the table is filled.
    m_grid->clearSpans();
    m_grid->setRowCount(grid.Rows());
    m_grid->setColumnCount(grid.Columns());
    for (int row = 0; row < grid.Rows(); ++row) {
        for (int column = 0; column < grid.Columns(); ++column) {
            auto* item = new QTableWidgetItem(QString::fromStdString(grid.cells[row][column]));
            item->setTextAlignment(Qt::AlignCenter);
            if (row < grid.fixedRows || column == 0) {
                item->setBackground(palette().button());
            }
            m_grid->setItem(row, column, item);
        }
    }
    for (const GridSpan& span : grid.spans) {
        m_grid->setSpan(span.row, span.column, span.rows, span.columns);
    }
    // Each column takes its width, or more where a text would not fit.
    for (int column = 0; column < grid.Columns(); ++column) {
        // Fitted to the text first, then widened if the grid asks for more: text needing 80 pixels
        // with a given width of 100 gets 100, text needing 120 keeps 120. A column without an
        // entry in columnWidths keeps the fitted width.
        m_grid->resizeColumnToContents(column);
        if (column < static_cast<int>(grid.columnWidths.size())) {
            m_grid->setColumnWidth(column, std::max(m_grid->columnWidth(column),
                                                    grid.columnWidths[column] / kTwipsPerPixel));
        }
    }
    // Last, because the height of wrapped text depends on the final column width.
    m_grid->resizeRowsToContents();
}

}  // namespace kv::appkit

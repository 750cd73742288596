#include "diagnostics/CDiagResultDlg.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv::appkit {

namespace {
constexpr int kTwipsPerPixel = 15;  // at 96 dots per inch
constexpr int kGridMargin = 10;
constexpr int kBaseWidth = 560;
constexpr int kBaseHeight = 200;
constexpr int kRowHeight = 22;
}  // namespace

CDiagResultDlg::CDiagResultDlg(DiagDataKind kind, std::vector<float> result1,
                               std::vector<float> result2, std::vector<float> result3,
                               QWidget* parent)
    : DialogBase(parent, Frame::WithSystemMenu),
      m_model(kind, std::move(result1), std::move(result2), std::move(result3)),
      m_grid(Named(new QTableWidget, kIdGrid)) {
    setObjectName(QStringLiteral("diagResultDialog"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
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
    return kv::appkit::GridAsCsv(m_model.Grid(CurrentNotAvailableRule()));
}

void CDiagResultDlg::OnInitDialog() {
    const ResultGrid grid = m_model.Grid(CurrentNotAvailableRule());
    setWindowTitle(QString::fromStdString(grid.title));
    ShowGrid(grid);
    const int height = kBaseHeight + kRowHeight * grid.Rows();
    resize(kBaseWidth, static_cast<int>(height * (1.0 + grid.heightGrowth)));
}

void CDiagResultDlg::ShowGrid(const ResultGrid& grid) {
    m_grid->clearSpans();
    m_grid->setRowCount(grid.Rows());
    m_grid->setColumnCount(grid.Columns());
    for (int column = 0; column < grid.Columns(); ++column) {
        if (column < static_cast<int>(grid.columnWidths.size())) {
            m_grid->setColumnWidth(column, grid.columnWidths[column] / kTwipsPerPixel);
        }
    }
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
}

}  // namespace kv::appkit

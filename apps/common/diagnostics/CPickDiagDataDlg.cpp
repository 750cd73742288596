/*
 * Lists the records of a diagnostic data file and lets the user choose among them. The model
 * builds the rows and decides which of two widgets is shown, a plain list box or a two-column
 * table; both keep the model's row order, so a widget row number is also a model row number. OnOK
 * hands the selected rows to the model, which keeps the chosen records for the caller. A timer
 * refreshes the table's tooltip from the selection while the dialog is open.
 */
#include "diagnostics/CPickDiagDataDlg.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "diagnostics/DgnFile.h"

namespace kv::appkit {

namespace {

constexpr int kSignTypeWidth = 150;
constexpr int kDateTimeWidth = 280;
constexpr int kListWidth = 440;
constexpr int kListHeight = 220;

// Made without an owner; the table takes it over in setItem.
QTableWidgetItem* RowItem(const std::string& text, Qt::Alignment alignment) {
    auto* item = new QTableWidgetItem(QString::fromStdString(text));
    item->setTextAlignment(alignment | Qt::AlignVCenter);
    return item;
}

}  // namespace

// Keeps a reference to `file`, which must outlive the dialog. The file is not read here but in
// OnInitDialog.
CPickDiagDataDlg::CPickDiagDataDlg(DgnFile& file, std::string_view kinds,
                                   const std::string& fileTag, DgnFileKind fileKind,
                                   PickDiagDataOptions options, QWidget* parent)
    : DialogBase(parent, Frame::WithSystemMenu),
      m_file(file),
      m_model(kinds, fileTag, fileKind, options),
      m_listBox(Named(new QListWidget, kIdListBox)),
      m_listView(Named(new QTableWidget(0, 2), kIdListView)),
      m_tipTimer(new QTimer(this)) {
    setObjectName(QStringLiteral("pickDiagDataDialog"));
    m_listBox->setSelectionMode(options.multiple ? QAbstractItemView::ExtendedSelection
                                                 : QAbstractItemView::SingleSelection);
    // The table can allow several rows through listViewMultiple even where the list box takes a
    // single one.
    m_listView->setSelectionMode(options.multiple || options.listViewMultiple
                                     ? QAbstractItemView::ExtendedSelection
                                     : QAbstractItemView::SingleSelection);
    m_listView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_listView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_listView->setShowGrid(true);
    m_listView->setMouseTracking(true);
    m_listView->verticalHeader()->hide();
    m_listView->setHorizontalHeaderLabels(
        {QStringLiteral("Sign Type"), QStringLiteral("Date and Time")});
    m_listView->horizontalHeaderItem(0)->setTextAlignment(Qt::AlignCenter);
    m_listView->horizontalHeaderItem(1)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_listView->setColumnWidth(0, kSignTypeWidth);
    m_listView->setColumnWidth(1, kDateTimeWidth);
    m_listBox->setMinimumSize(kListWidth, kListHeight);
    m_listView->setMinimumSize(kListWidth, kListHeight);
    // Both start hidden; OnInitDialog shows the one the model asks for.
    m_listBox->hide();
    m_listView->hide();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(MakeButton(IDOK, QStringLiteral("OK"), true));
    buttons->addWidget(MakeButton(IDCANCEL, QStringLiteral("Cancel"), false));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_listBox);
    layout->addWidget(m_listView);
    layout->addLayout(buttons);

    m_tipTimer->setInterval(kTipPeriodMs);
    connect(m_tipTimer, &QTimer::timeout, this, &CPickDiagDataDlg::OnTimer);
    // A double click takes the same path as the OK button, so the model can refuse it too.
    connect(m_listBox, &QListWidget::itemDoubleClicked, this, [this] { OnOK(); });
    connect(m_listView, &QTableWidget::cellDoubleClicked, this, [this] { OnOK(); });
}

void CPickDiagDataDlg::OnInitDialog() {
    m_listView->setToolTip(QString::fromLatin1(m_model.Options().initialTip));
    m_tipTimer->start();
    setWindowTitle(QString::fromStdString(m_model.WindowTitle()));
    if (!m_model.Build(m_file)) {
        // The dialog stays open after a failed read and lists whatever rows the model holds.
        ShowMessage("The diagnostic data file could not be read.");
    }
    m_listBox->clear();
    // The list box is filled even when the table is the one shown.
    for (const PickDiagRow& row : m_model.Rows()) {
        m_listBox->addItem(QString::fromStdString(row.line));
    }
    if (m_model.UsesListView()) {
        FillListView();
        m_listView->show();
    } else {
        m_listBox->show();
    }
}

void CPickDiagDataDlg::FillListView() {
    const auto& rows = m_model.Rows();
    m_listView->setRowCount(static_cast<int>(rows.size()));
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        m_listView->setItem(i, 0, RowItem(rows[i].signType, Qt::AlignHCenter));
        m_listView->setItem(i, 1, RowItem(rows[i].dateTime, Qt::AlignLeft));
    }
}

// Reads from the shown widget. The rows come in the order Qt reports them, which need not be top
// to bottom, and the result is empty when nothing is selected.
std::vector<int> CPickDiagDataDlg::SelectedRows() const {
    std::vector<int> rows;
    if (m_model.UsesListView()) {
        for (const QModelIndex& index : m_listView->selectionModel()->selectedRows()) {
            rows.push_back(index.row());
        }
    } else {
        for (const QListWidgetItem* item : m_listBox->selectedItems()) {
            rows.push_back(m_listBox->row(item));
        }
    }
    return rows;
}

QString CPickDiagDataDlg::TipText() const {
    return m_listView->toolTip();
}

// Polls the selection rather than following its signals, so a tip can lag by up to kTipPeriodMs.
// When the model has no tip for the selection, the previous one stays.
void CPickDiagDataDlg::OnTimer() {
    if (!m_model.UsesListView()) {
        return;
    }
    if (const auto tip = m_model.TipFor(SelectedRows())) {
        m_listView->setToolTip(QString::fromStdString(*tip));
    }
}

void CPickDiagDataDlg::OnOK() {
    // If the model does not accept the selection, the dialog stays open.
    if (m_model.Choose(SelectedRows())) {
        EndDialog(IDOK);
    }
}

// Wraps the dialog as a function that returns one record, or nullopt on cancel or an empty choice.
// The lambda holds `parent` as a plain pointer, so the widget must still exist when the picker is
// called. The file kind is read at each call, not when the picker is made.
DgnRecordPicker CPickDiagDataDlg::Picker(QWidget* parent, PickDiagDataOptions options) {
    return [parent, options](DgnFile& file, const std::string& fileTag,
                             const std::string& kinds) -> std::optional<DgnRecord> {
        CPickDiagDataDlg dialog(file, kinds, fileTag, Diagnostics().dgnFileKind, options, parent);
        if (dialog.DoModal() != IDOK || dialog.Model().Chosen().empty()) {
            return std::nullopt;
        }
        // Even if the options allow several records, the first chosen one is returned.
        return dialog.Model().Chosen().front();
    };
}

}  // namespace kv::appkit

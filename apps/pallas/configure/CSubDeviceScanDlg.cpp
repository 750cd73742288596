/*
 * Runs the sub-device scan from a dialog that is already open and then fills a table with its
 * rows. The first show event queues OnStartScan, which calls the replaceable run function on the
 * UI thread, builds the cells and reveals the table and OK. Until then only Cancel can be used,
 * and m_started keeps a later show from scanning again.
 */
#include "configure/CSubDeviceScanDlg.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "hart/HartLock.h"
#include "ui/ExceptionBoundary.h"

namespace kv::pallas {

CSubDeviceScanDlg::CSubDeviceScanDlg(QWidget* parent)
    : QDialog(parent),
      m_table(new QTableWidget(0, static_cast<int>(kSubDeviceColumnCount), this)),
      m_ok(new QPushButton(QStringLiteral("OK"), this)) {
    setObjectName(QStringLiteral("subDeviceScanDialog"));
    setWindowTitle(QString::fromUtf8(kScanningTitle));
    m_table->setObjectName(QStringLiteral("subDeviceList"));
    m_ok->setObjectName(QStringLiteral("subDeviceOk"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("subDeviceCancel"));
    QStringList headers;
    for (const char* column : kSubDeviceColumns) {
        headers << QString::fromUtf8(column);
    }
    m_table->setHorizontalHeaderLabels(headers);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Both stay hidden until OnStartScan has filled the table, so an unfinished list cannot be
    // accepted.
    m_table->hide();
    m_ok->hide();
    // The scan runs on the UI thread, so it is given a way to let window messages through while it
    // works.
    m_scan.pump = [] { kv::appkit::PumpMessages(); };

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_table, 1);
    layout->addLayout(buttons);
    resize(900, 300);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CSubDeviceScanDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_started) {
        m_started = true;
        // Queued so that the show event finishes first; a direct call would hold it up for the
        // whole scan.
        QMetaObject::invokeMethod(
            this, [this] { kv::ui::RunGuarded("Sub-device scan", [this] { OnStartScan(); }); },
            Qt::QueuedConnection);
    }
}

void CSubDeviceScanDlg::OnStartScan() {
    const std::vector<SubDeviceRow> rows = run();
    // The rows must exist before the cells are set, because setItem needs a valid row and column.
    // An empty result gives zero rows, and the table still appears with its headers.
    m_table->setRowCount(static_cast<int>(rows.size()));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < kSubDeviceColumnCount; ++c) {
            auto* item = new QTableWidgetItem(QString::fromStdString(rows[r][c]));
            item->setTextAlignment(Qt::AlignCenter);
            // The table takes ownership of the item, so nothing here deletes it.
            m_table->setItem(static_cast<int>(r), static_cast<int>(c), item);
        }
    }
    m_table->show();
    m_ok->show();
    setWindowTitle(QString::fromUtf8(kScanDoneTitle));
}

}  // namespace kv::pallas

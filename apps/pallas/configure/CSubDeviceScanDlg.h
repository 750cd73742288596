#pragma once
// "Sub devices": the adapter lists its wired sub-devices. The dialog opens as "Scanning..."
// with only Cancel and starts the scan once it is on the screen; when the scan ends it shows
// the table, OK and its final title. Over SubDeviceScan. UI thread only.

#include <functional>
#include <vector>

#include <QDialog>

#include "configure/SubDeviceScan.h"

class QPushButton;
class QTableWidget;

namespace kv::pallas {

class CSubDeviceScanDlg final : public QDialog {
    Q_OBJECT

public:
    explicit CSubDeviceScanDlg(QWidget* parent = nullptr);

    SubDeviceScan& Scan() { return m_scan; }
    // The scan the dialog runs (the adapter's, through Scan(), unless replaced).
    std::function<std::vector<SubDeviceRow>()> run = [this] { return m_scan.Run(); };
    // The scan and the table (queued to itself when the dialog is first shown).
    void OnStartScan();
    QTableWidget* Table() const { return m_table; }
    QPushButton* OkButton() const { return m_ok; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    SubDeviceScan m_scan;
    QTableWidget* m_table;
    QPushButton* m_ok;
    bool m_started = false;
};

}  // namespace kv::pallas

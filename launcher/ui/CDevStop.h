#pragma once
// The modal "Stop Device Scanning" dialog. It runs one scan on its own worker thread: the modem
// walk, or the attached connection's DiscoverDevices. The worker never touches a widget: the
// progress text, each found row and the end of the scan reach the UI thread as queued calls.
// Stop (or closing the window) only asks the worker to stop; the dialog ends when the worker
// says it is done. Escape does nothing. Destroying the dialog stops and joins the worker.

#include <QDialog>
#include <atomic>
#include <thread>

#include "core/ModemScan.h"

class CDevList;
class CHartConnection;
class QLabel;
class QPushButton;

namespace kv::launcher {
struct LauncherSettings;
}
namespace kv::ui {
class IndicatorLamp;
}

class CDevStop : public QDialog, private kv::launcher::ScanReport {
    Q_OBJECT

public:
    CDevStop(CDevList* owner, const kv::launcher::LauncherSettings& settings);
    ~CDevStop() override;

    // Not owned; must outlive the dialog. Clears the connection's stop request.
    void AttachConnection(CHartConnection* connection);
    // 1 when the scan found a device; read once the dialog has ended.
    int Found() const { return m_found.load(); }
    // True when the scan ended on an error (line lost, failed server call, connection error):
    // the rows found are not all there are. Read once the dialog has ended.
    bool Incomplete() const { return m_incomplete.load(); }
    // Any thread: shows the progress line.
    void SetStatusText(const char* text);

    void OnStop();
    QString ProgressText() const;
    bool Scanning() const { return m_worker.joinable(); }
    kv::ui::IndicatorLamp* Lamp() const { return m_lamp; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void StartScan();
    void RunModemScan(const std::vector<int>& addresses);
    void RunConnectionScan();
    void ScanEnded();
    void ShowError(const std::string& text);

    // ScanReport, on the worker thread.
    void SetStatusText(const std::string& text) override;
    void AddDevice(kv::launcher::RowKind kind, const kv::launcher::RowAddress& address,
                   std::string_view tag, std::string_view descriptor,
                   std::string_view manufacturer, std::string_view deviceType,
                   std::uint32_t deviceId) override;
    bool StopRequested() const override { return m_stop.load(); }

    CDevList* m_owner;
    const kv::launcher::LauncherSettings& m_settings;
    CHartConnection* m_connection = nullptr;
    QLabel* m_progress;
    kv::ui::IndicatorLamp* m_lamp;
    QPushButton* m_stopButton;
    bool m_started = false;
    // Written by the worker, read by the UI thread after the dialog ended.
    std::atomic<int> m_found{0};
    std::atomic<bool> m_incomplete{false};
    // Set by the UI thread, read by the worker between addresses.
    std::atomic<bool> m_stop{false};
    std::jthread m_worker;
};

/*
 * Runs one device scan behind a modal dialog and carries its results back to the UI thread. The
 * first show event queues StartScan, which picks the connection scan when the mux or the HART
 * server mode is on, otherwise the modem walk, and starts the worker. Status texts go to the
 * dialog and rows to the owning list page as queued calls that hold their own copies of the data.
 * The worker's last queued call is ScanEnded's reject(). Stopping needs two flags: m_stop for the
 * modem walk and the connection's stop request for DiscoverDevices.
 */
#include "ui/CDevStop.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <chrono>

#include "connections/CHartConnection.h"
#include "connections/COpcConnection.h"
#include "connections/MuxParameters.h"
#include "core/LauncherSettings.h"
#include "core/OptionsValues.h"
#include "core/ScanErrorText.h"
#include "core/SerialPortList.h"
#include "core/SettingsKeys.h"
#include "device/CKvHartDeviceException.h"
#include "io/ProcessHartIO.h"
#include "kv/hartio/IKVHartIO.h"
#include "kv/platform/DebugOutput.h"
#include "kv/platform/KvComError.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/ProfileFile.h"
#include "ui/CDevList.h"
#include "ui/ColorRef.h"
#include "ui/IndicatorLamp.h"
#include "ui/QtNotifier.h"

using kv::launcher::RowAddress;
using kv::launcher::RowKind;

namespace {

constexpr std::uint32_t kLampUnlit = 1;
// A COLORREF holds red in its lowest byte, then green, then blue: 0xFFFF is red 255, green 255,
// blue 0, which is yellow. The 1 above is red 1 and nothing else, all but black.
constexpr std::uint32_t kLampYellow = 0xFFFF;
constexpr auto kLampBlink = std::chrono::milliseconds{500};

}  // namespace

CDevStop::CDevStop(CDevList* owner, const kv::launcher::LauncherSettings& settings)
    : QDialog(owner),
      m_owner(owner),
      m_settings(settings),
      m_progress(new QLabel(this)),
      m_lamp(new kv::ui::IndicatorLamp(this)),
      m_stopButton(new QPushButton(tr("Stop"), this)) {
    setObjectName(QStringLiteral("devStop"));
    setWindowTitle(QStringLiteral("36.  Stop Device Scanning"));
    m_progress->setObjectName(QStringLiteral("scanProgress"));
    m_progress->setAlignment(Qt::AlignCenter);
    m_progress->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('x')) * 32);
    m_lamp->setObjectName(QStringLiteral("scanLamp"));
    m_stopButton->setObjectName(QStringLiteral("stopButton"));
    m_stopButton->setDefault(true);

    auto* texts = new QVBoxLayout;
    texts->addWidget(new QLabel(tr("Click STOP to stop device scanning"), this));
    texts->addWidget(new QLabel(tr("(There may be a delay in stopping the process)"), this));
    auto* top = new QHBoxLayout;
    top->addWidget(m_lamp, 0, Qt::AlignTop);
    top->addLayout(texts, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_progress);
    layout->addWidget(m_stopButton, 0, Qt::AlignHCenter);
    connect(m_stopButton, &QPushButton::clicked, this, [this] { OnStop(); });

    m_lamp->SetUnlitColor(kv::ui::ColorFromColorRef(kLampUnlit));
    m_lamp->SetLitColor(kv::ui::ColorFromColorRef(kLampYellow));
    m_lamp->SetLit(true);
    m_lamp->SetBlinkInterval(kLampBlink);
}

// Both stop flags are set before the join, or the UI thread could wait here for the whole rest of
// the scan. The join comes before any member goes, because the worker uses them through this.
CDevStop::~CDevStop() {
    m_stop = true;
    if (m_connection != nullptr) {
        m_connection->SetStopRequest(1);
    }
    if (m_worker.joinable()) {
        m_worker.join();
    }
    // The callback is changed only after the join, when the worker can no longer be inside
    // DiscoverDevices.
    if (m_connection != nullptr) {
        m_connection->SetProgressCallback(nullptr);
    }
}

// Call it before the dialog shows and with a non-null connection. A connection scan that has none
// ends at once with nothing found.
void CDevStop::AttachConnection(CHartConnection* connection) {
    m_connection = connection;
    // SetStatusText is overloaded for const char* and std::string, so the cast selects the one
    // whose address is taken.
    m_connection->SetStringCallback(this, static_cast<void (CDevStop::*)(const char*)>(
                                              &CDevStop::SetStatusText));
    // A connection used by an earlier dialog still holds request 1: the destructor sets it even
    // after a scan that ran to its end.
    m_connection->SetStopRequest(0);
}

void CDevStop::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A dialog gets another show event when it is hidden and shown again. A second StartScan would
    // assign to m_worker, which joins the running scan and blocks the UI thread.
    if (!m_started) {
        m_started = true;
        // The scan starts once the dialog's own event loop runs.
        QMetaObject::invokeMethod(this, [this] { StartScan(); }, Qt::QueuedConnection);
    }
}

void CDevStop::StartScan() {
    m_found = 0;
    const bool connectionScan = m_settings.muxOn || m_settings.hartServerMode;
    if (connectionScan && m_connection != nullptr) {
        m_connection->SetNodeMask(kv::launcher::ReadNodesMask(m_settings.settingsPath));
    }
    try {
        if (connectionScan) {
            m_worker = std::jthread([this] { RunConnectionScan(); });
        } else {
            const std::vector<int> addresses = kv::launcher::PollAddressList(
                m_settings.multidrop, kv::launcher::ReadPollSettings(m_settings.settingsPath));
            // The list is captured by copy, since the local one is gone once StartScan returns.
            m_worker = std::jthread([this, addresses] { RunModemScan(addresses); });
        }
    } catch (const std::system_error&) {
        ShowError("Could not start IO threads");
        // No worker will end the dialog: it ends here.
        reject();
    }
}

void CDevStop::RunModemScan(const std::vector<int>& addresses) {
    const KvComPtr<IKVHartIO> server = kv::devframework::ProcessHartIO();
    if (server) {
        const int port = m_settings.comPort;
        const kv::launcher::ModemScanResult result = kv::launcher::PollHartAddresses(
            *server, addresses, kv::devframework::SharedMuxParameters(), *this,
            [port] { return kv::launcher::SerialPortGone(port); });
        // Both results are stored before ScanEnded is queued, so they are final when that call
        // ends the dialog. A walk that found a device and then failed gives found 1 and incomplete
        // true.
        m_found = result.found ? 1 : 0;
        m_incomplete = !result.failure.empty();
        if (const std::string message = kv::launcher::ModemScanMessage(result); !message.empty()) {
            ShowError(message);
        }
        const bool burst = result.burstSeen;
        QMetaObject::invokeMethod(
            m_owner, [owner = m_owner, burst] { owner->SetBurstSeen(burst); },
            Qt::QueuedConnection);
    }
    ScanEnded();
}

// An exception that leaves a thread function terminates the program, so these two error types
// become a message and the incomplete mark here.
void CDevStop::RunConnectionScan() {
    if (m_connection != nullptr) {
        try {
            m_connection->DiscoverDevices();
        } catch (const CKvHartDeviceException& e) {
            m_incomplete = true;
            ShowError(kv::launcher::DeviceExceptionText(e.GetErrorCode(), e.GetErrorMessage()));
        } catch (const KvComError& e) {
            m_incomplete = true;
            // A HART-server line names the server it could not reach.
            const auto* opc = dynamic_cast<const COpcConnection*>(m_connection);
            ShowError(kv::launcher::ServerErrorText(e.Description(),
                                                    opc ? opc->ProgId() : std::string()));
        }
        // Read after an error as well, so devices found before it still count.
        m_found = m_connection->GetDeviceFound();
    }
    ScanEnded();
}

// Finished, stopped and failed scans all end in reject(), so the dialog's result code does not
// tell them apart; use Found() and Incomplete().
void CDevStop::ScanEnded() {
    QMetaObject::invokeMethod(this, [this] { reject(); }, Qt::QueuedConnection);
}

void CDevStop::ShowError(const std::string& text) {
    QMetaObject::invokeMethod(
        this,
        [this, text] {
            kv::platform::GetNotifier().MessageBox(text, "Orlent", MB_OK,
                                                   kv::ui::QtNotifier::WindowToken(this));
        },
        Qt::QueuedConnection);
}

void CDevStop::SetStatusText(const char* text) {
    // Null becomes an empty text, because building a std::string from a null pointer is undefined.
    SetStatusText(std::string(text != nullptr ? text : ""));
}

void CDevStop::SetStatusText(const std::string& text) {
    QMetaObject::invokeMethod(
        this, [this, t = QString::fromStdString(text)] { m_progress->setText(t); },
        Qt::QueuedConnection);
}

QString CDevStop::ProgressText() const {
    return m_progress->text();
}

void CDevStop::AddDevice(RowKind kind, const RowAddress& address, std::string_view tag,
                         std::string_view descriptor, std::string_view manufacturer,
                         std::string_view deviceType, std::uint32_t deviceId) {
    // The views may not outlive this call, so the strings are copied. The lambda holds the owner
    // and not this, so a row still arrives if the dialog is destroyed first.
    QMetaObject::invokeMethod(
        m_owner,
        [owner = m_owner, kind, address, tag = std::string(tag), d = std::string(descriptor),
         m = std::string(manufacturer), t = std::string(deviceType), deviceId] {
            owner->AddDevice(kind, address, tag, d, m, t, deviceId);
        },
        Qt::QueuedConnection);
}

void CDevStop::OnStop() {
    m_stop = true;
    if (m_connection != nullptr) {
        m_connection->SetStopRequest(1);
    }
}

void CDevStop::keyPressEvent(QKeyEvent* event) {
    // QDialog would reject on Escape and end the dialog while the worker is still scanning.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CDevStop::closeEvent(QCloseEvent* event) {
    OnStop();
    // Ignoring the event keeps the window open until ScanEnded's call arrives.
    event->ignore();
}

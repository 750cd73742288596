#pragma once
// The "Multiplexor Setup" dialog: shows the settings of the multiplexer at the launcher's node
// and writes the edited ones back on OK (Cancel writes nothing). The connection belongs to the
// device list page. UI thread only.

#include <QDialog>
#include <string>

#include "core/MuxSetupExchange.h"

class CMuxConnection;
class IKVHartIO;
class QButtonGroup;
class QLabel;
class QLineEdit;

namespace kv::devframework {
struct MuxParameters;
}

class CMuxSetup : public QDialog {
    Q_OBJECT

public:
    static constexpr int kDialogId = 177;
    static constexpr int kPreambleEdit = 1100;
    static constexpr int kScanAgeEdit = 1101;
    static constexpr int kDescriptorEdit = 1102;
    static constexpr int kFirstMasterMode = 1247;
    static constexpr int kFirstSearchMethod = 1248;
    static constexpr int kFirstScanOption = 1251;
    static constexpr int kRetryEdit = 1255;
    static constexpr int kTagEdit = 1256;
    static constexpr int kHelpContext = 14;

    CMuxSetup(CMuxConnection& connection, IKVHartIO& server,
              kv::devframework::MuxParameters& bound, std::string title,
              QWidget* parent = nullptr);

    // Reads the multiplexer into the fields; false when a message was shown and the dialog is
    // not to be run.
    bool OnInitDialog();
    // The values as the fields hold them now.
    kv::launcher::MuxSetupValues Values() const;

public slots:
    void accept() override;

protected:
    // The help request of the window (the "?" of the title bar) opens the dialog's topic.
    bool event(QEvent* event) override;

private:
    void Show(const kv::launcher::MuxSetupValues& values);

    CMuxConnection& m_connection;
    IKVHartIO& m_server;
    kv::devframework::MuxParameters& m_bound;
    std::string m_title;
    QLineEdit* m_tag = nullptr;
    QLineEdit* m_descriptor = nullptr;
    QLineEdit* m_scanAge = nullptr;
    QLabel* m_scanAgeLabel = nullptr;
    QLineEdit* m_preambles = nullptr;
    QLineEdit* m_retries = nullptr;
    QButtonGroup* m_scanOption = nullptr;
    QButtonGroup* m_searchMethod = nullptr;
    QButtonGroup* m_masterMode = nullptr;
};

#pragma once
// The launcher's connection settings ("34. Options"): serial port, master mode, the modem's
// polling addresses, the device list file, the multiplexer (type, baud rate, nodes), the HART
// server switch and the WirelessHART gateway's address. OK checks the entries, stores them in
// the settings, applies them to the server and writes the settings file; the rules live in
// OptionsValues, this class moves values between them and the controls. UI thread only.

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "core/OptionsValues.h"

class IKVHartIO;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QSpinBox;

namespace kv::launcher {
struct LauncherSettings;
}

class COptions : public QDialog {
    Q_OBJECT

public:
    static constexpr int kHelpTopic = 18;
    static constexpr int kOtherPortChoice = 4;
    static constexpr int kLevelForMultiplexer = 8;

    using PortLister = std::function<std::vector<std::string>()>;

    // `listPorts` defaults to the serial devices present; tests give their own.
    COptions(kv::launcher::LauncherSettings& settings, IKVHartIO& server, QWidget* parent = nullptr,
             PortLister listPorts = {});

    // The values the controls show now.
    kv::launcher::OptionsValues Values() const;
    void ShowValues(const kv::launcher::OptionsValues& values);
    // "PF-WHA-GW" shows the gateway's address instead of the baud rates and nodes.
    void ShowGatewayControls(const QString& selection);

public slots:
    void accept() override;

protected:
    bool event(QEvent* event) override;

private:
    void BuildControls();
    void FillPortList();
    void OnUseMultiplexor();
    void OnUseHartServer();
    void OnAllowMultidrop();
    void OnScanAllNodes();
    void OnSelectedNodes();
    void OnLoadAddressesFromFile();
    void OnNewFile();
    void EnablePollingControls(bool enabled);
    void Refuse(const kv::launcher::OptionsRefusal& refusal);

    kv::launcher::LauncherSettings& m_settings;
    IKVHartIO& m_server;
    PortLister m_listPorts;
    QComboBox* m_portList;
    QButtonGroup* m_portChoice;
    QLineEdit* m_otherPort;
    QRadioButton* m_primary;
    QRadioButton* m_secondary;
    QCheckBox* m_allowMultidrop;
    QRadioButton* m_rangeOption;
    QRadioButton* m_specificOption;
    QLabel* m_fromLabel;
    QSpinBox* m_from;
    QLabel* m_toLabel;
    QSpinBox* m_to;
    QLineEdit* m_specific;
    QCheckBox* m_useFile;
    QLineEdit* m_filePath;
    QCheckBox* m_useHartServer;
    QCheckBox* m_useMux;
    QComboBox* m_muxType;
    QGroupBox* m_baudGroup;
    QButtonGroup* m_baud;
    QGroupBox* m_nodesGroup;
    QRadioButton* m_allNodes;
    QRadioButton* m_selectedNodes;
    QLabel* m_nodesLabel;
    QListWidget* m_nodes;
    QGroupBox* m_udpGroup;
    QLineEdit* m_ipAddress;
    QLineEdit* m_udpPort;
    kv::launcher::OptionsValues m_loaded;  // what the dialog opened with (hidden fields)
};

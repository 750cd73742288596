#pragma once
// The "Wireless" tab: the adapter's network id, join mode, radio output power and whether its
// radio may be upgraded over the air; over WirelessModel. Every change reports whether the tab
// now differs from the device. UI thread only.

#include <functional>

#include <QWidget>

#include "configure/ConfigurePanel.h"
#include "configure/WirelessModel.h"

class QComboBox;
class QLineEdit;

namespace kv::pallas {

class CWirelessPanel final : public QWidget, public ConfigurePanel {
    Q_OBJECT

public:
    explicit CWirelessPanel(std::function<void(bool)> reportChange, QWidget* parent = nullptr);

    void UpdateFromDevice(bool read) override;
    bool ValidateEntries() override { return WirelessModel::ValidateEntries(Entries()); }
    bool CheckEntries() override { return WirelessModel::ValidateEntries(Entries(), false); }
    bool ApplyToDevice() override { return ValidateEntries() && WirelessModel::WriteToDevice(); }
    // The result of the last change's comparison (0 after the first display).
    bool Modified() const { return m_modified; }

    QLineEdit* NetworkId() const { return m_networkId; }
    QComboBox* RadioPower() const { return m_radioPower; }
    QComboBox* Otap() const { return m_otap; }

private:
    WirelessEntries Entries() const;
    void Changed();

    std::function<void(bool)> m_reportChange;
    QLineEdit* m_networkId;
    QComboBox* m_joinMode;
    QComboBox* m_radioPower;
    QComboBox* m_otap;
    bool m_modified = false;
    bool m_showing = false;
};

}  // namespace kv::pallas

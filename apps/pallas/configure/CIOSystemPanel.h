#pragma once
// The "Wired" tab: the adapter's HART master mode and retry count, the sub-device scan at
// power-up with its address range, the sub-device time sync and the adapter's polling address;
// over IOSystemModel. Every change reports whether the tab now differs from the device.
// UI thread only.

#include <functional>

#include <QWidget>

#include "configure/ConfigurePanel.h"
#include "configure/IOSystemModel.h"

class QComboBox;
class QLineEdit;

namespace kv::pallas {

class CIOSystemPanel final : public QWidget, public ConfigurePanel {
    Q_OBJECT

public:
    explicit CIOSystemPanel(std::function<void(bool)> reportChange, QWidget* parent = nullptr);

    void UpdateFromDevice(bool read) override;
    bool ValidateEntries() override { return IOSystemModel::ValidateEntries(Entries()); }
    bool CheckEntries() override { return IOSystemModel::ValidateEntries(Entries(), false); }
    bool ApplyToDevice() override { return ValidateEntries() && IOSystemModel::WriteToDevice(); }
    bool IsModified() const { return IOSystemModel::IsModified(Entries()); }

    QComboBox* MasterMode() const { return m_masterMode; }
    QLineEdit* ScanStart() const { return m_scanStart; }
    QLineEdit* ScanEnd() const { return m_scanEnd; }

private:
    IOSystemEntries Entries() const;
    void Changed();

    std::function<void(bool)> m_reportChange;
    QComboBox* m_masterMode;
    QLineEdit* m_retryCount;
    QComboBox* m_scanOnPowerUp;
    QLineEdit* m_scanStart;
    QLineEdit* m_scanEnd;
    QComboBox* m_timeSync;
    QLineEdit* m_pollAddress;
    bool m_showing = false;
};

}  // namespace kv::pallas

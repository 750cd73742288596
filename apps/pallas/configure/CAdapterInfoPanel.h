#pragma once
// The "Adapter Information" tab: the adapter's editable identity (tag, long tag, descriptor,
// message, assembly number, date, country, SI unit control, temperature unit, write protection)
// and its read-only identification, over AdapterInfoModel. Showing sends no command. UI thread
// only.

#include <array>
#include <functional>

#include <QWidget>

#include "configure/AdapterInfoModel.h"
#include "configure/ConfigurePanel.h"

class QComboBox;
class QLineEdit;

namespace kv::pallas {

class CAdapterInfoPanel final : public QWidget, public ConfigurePanel {
    Q_OBJECT

public:
    // `reportChange` tells the page that the entries changed.
    CAdapterInfoPanel(std::function<void(bool)> reportChange, QWidget* parent = nullptr);

    AdapterInfoModel& Model() { return m_model; }
    void UpdateFromDevice(bool read) override;
    bool ValidateEntries() override;
    bool ApplyToDevice() override;

private:
    AdapterInfoEntries Entries();
    void Changed();

    AdapterInfoModel m_model;
    std::function<void(bool)> m_reportChange;
    QLineEdit* m_tag;
    QLineEdit* m_longTag;
    QLineEdit* m_descriptor;
    QLineEdit* m_message;
    QLineEdit* m_assembly;
    QLineEdit* m_date;
    QComboBox* m_country;
    QComboBox* m_siControl;
    QComboBox* m_temperature;
    QComboBox* m_writeProtect;
    std::array<QLineEdit*, kInfoFieldCount> m_readOnly{};
    bool m_countryChosen = false;
    bool m_unitChosen = false;
    bool m_showing = false;
};

}  // namespace kv::pallas

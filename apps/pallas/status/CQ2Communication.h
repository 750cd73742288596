#pragma once
// The Communication page: the adapter's WirelessHART state, its join-status lamps and its
// wireless and wired statistics, over CommunicationModel. While it is the active page timer 1
// reads the device: 1000 ms after activation, then 5000 ms after each read. UI thread only.

#include <array>

#include "status/CommunicationModel.h"
#include "ui/PropertyPage.h"

class QGroupBox;
class QLineEdit;
class QListWidget;

namespace kv::ui {
class IndicatorLamp;
}

namespace kv::pallas {

inline constexpr int kCommunicationTimer = 1;
inline constexpr int kCommunicationFirstReadMs = 1000;
inline constexpr int kCommunicationPeriodMs = 5000;

class CQ2Communication final : public kv::ui::PropertyPage, public CommunicationView {
    Q_OBJECT

public:
    // A box of fields: its title, its first field and count, the page's column it sits in.
    struct FieldGroup {
        const char* title;
        int first;
        int count;
        int column;
    };

    CQ2Communication();
    ~CQ2Communication() override;

    CommunicationModel& Model() { return m_model; }

protected:
    void OnInitDialog() override;
    void OnSetActive() override;
    bool OnKillActive() override;
    void OnTimer(int id) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QGroupBox* FieldBox(const FieldGroup& group);
    QGroupBox* JoinStatusBox();
    // CommunicationView
    void ShowValues(const CommunicationValues& values) override;
    void SetReadTimer(bool running) override;

    CommunicationModel m_model{*this};
    std::array<QLineEdit*, kCommunicationFields> m_fields{};
    std::array<kv::ui::IndicatorLamp*, kJoinLamps> m_lamps{};
    QListWidget* m_joinList;  // hidden; kept in step with the lamps
};

}  // namespace kv::pallas

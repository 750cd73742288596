#pragma once
// The device side of a table-driven program's Check page given as functions, and the page's
// controller with the calls every program hands to it unchanged. A program's Check model derives
// from CheckPageDriver, fills CheckDeviceLinks with its own binding, server and strokes, and adds
// only its picture, identity texts and read-out extras. UI thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "check/CheckController.h"

namespace kv::appkit {

// What the Check page reaches of the device; every member is set by the program.
struct CheckDeviceLinks {
    std::function<std::uint8_t*(std::string_view name)> boundBytes;
    std::function<bool()> pressureSensorsFitted;
    // The Monitor's display code.
    std::function<int()> displayCode;
    std::function<int()> userLevel;
    // One table-driven command through the program's server (a failed call throws).
    std::function<void(int command, CmdCtrlBlock& block)> send;
    std::function<void(bool open)> fullStroke;
};

class CheckPageDriver : private CheckDevice {
public:
    // `view` and `fields` outlive the driver.
    CheckPageDriver(CheckView& view, const std::vector<CheckField>& fields,
                    CheckDeviceLinks device, CheckOptions options)
        : m_device(std::move(device)), m_page(view, fields, *this, options) {}
    CheckPageDriver(const CheckPageDriver&) = delete;
    CheckPageDriver& operator=(const CheckPageDriver&) = delete;
    ~CheckPageDriver() override = default;

    void OnKillActive() { m_page.OnKillActive(); }
    void OnTimer(int id) { m_page.OnTimer(id); }
    // Set I/P with the entry's text; the lamp follows whether the device took it.
    void OnSetIP(const std::string& entry) { m_page.OnSetIP(entry); }
    void OnUnSetIP() { m_page.OnUnSetIP(); }
    void OnFullOpen() { m_page.OnFullOpen(); }
    void OnFullClosed() { m_page.OnFullClosed(); }
    std::vector<CheckMenuItem> MenuItems(bool trendDetachable) const {
        return m_page.MenuItems(trendDetachable);
    }
    CheckController& Controller() { return m_page; }
    const CheckPageModel& Model() const { return m_page.Model(); }

protected:
    bool PressureFitted() const { return m_device.pressureSensorsFitted(); }

private:
    // CheckDevice
    std::uint8_t* BoundBytes(std::string_view name) const override {
        return m_device.boundBytes(name);
    }
    bool PressureSensorsFitted() const override { return m_device.pressureSensorsFitted(); }
    int DisplayCode() const override { return m_device.displayCode(); }
    int UserLevel() const override { return m_device.userLevel(); }
    void Send(int command, CmdCtrlBlock& block) override { m_device.send(command, block); }
    void FullStroke(bool open) override { m_device.fullStroke(open); }

    CheckDeviceLinks m_device;

protected:
    CheckController m_page;
};

}  // namespace kv::appkit

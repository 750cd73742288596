#pragma once
// What the pages of a device application need of their main sheet: the Overview adds the other
// pages once it has synchronised, pages refresh each other's device information after a data
// update and write the status row (text and communication lamp). MainSheet implements it and
// hands itself to the pages (SheetPages::AttachSheet); page tests use a recording fake.
// UI thread only.

class QLabel;

namespace kv::ui {
class IndicatorLamp;
}

namespace kv::appkit {

class SheetHost {
public:
    virtual ~SheetHost() = default;

    // Adds the trend page and the remaining pages after the Overview; later calls do nothing.
    virtual void AddRemainingPages() = 0;
    // The device information of the trend label and of the pages after a data update.
    virtual void RefreshPages() = 0;
    // Asks, then reads the device's configuration into the pages (Tools menu).
    virtual void UpdateConfiguredData() = 0;
    // The status row's text and communication lamp.
    virtual QLabel* StatusText() const = 0;
    virtual kv::ui::IndicatorLamp* Lamp() const = 0;
};

}  // namespace kv::appkit

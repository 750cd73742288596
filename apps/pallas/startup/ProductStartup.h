#pragma once
// The start-up of a program built on Orlent Pallas's for another device: the program's product
// identity (the device it serves, whose command map it loads, its settings section, title,
// folders and single-instance name) in place of Pallas's; its settings' live-tuning keys are not
// read and its pages hold no application-wide HART lock. The program keeps its own server
// options and start reads. UI thread only.

#include <cstdint>
#include <string>

#include "startup/PallasStartup.h"

namespace kv::pallas {

struct ProductIdentity {
    std::uint8_t mfgId = 0;
    std::uint8_t deviceType = 0;
    const char* section = "";       // of the settings file
    const char* title = "";         // message boxes, the framework's registration
    const char* deviceName = "";
    const char* folder = "";        // the product's folder; its data folder is "Data"
    const char* instanceName = "";  // the single-instance lock
};

class ProductStartup : public PallasStartup {
public:
    explicit ProductStartup(const ProductIdentity& identity) : m_identity(identity) {}

protected:
    bool IsServedDevice(std::uint8_t mfgId, std::uint8_t deviceType) const override;
    std::string InstanceName() const override { return m_identity.instanceName; }
    void InstallApplicationLock() override {}
    std::string ProductSection() const override { return m_identity.section; }
    std::string ProductTitle() const override { return m_identity.title; }
    std::string DeviceName() const override { return m_identity.deviceName; }
    std::string ProductFolder() const override { return m_identity.folder; }
    std::string DataFolderName() const override { return "Data"; }
    StartupSettings ReadSettings() const override;
    std::uint8_t MapMfgId() const override { return m_identity.mfgId; }
    std::uint8_t MapDeviceType() const override { return m_identity.deviceType; }

private:
    ProductIdentity m_identity;
};

}  // namespace kv::pallas

#pragma once
// The start-up of Orlent Pallas, in its fixed order: settings, command line, single instance,
// the HART I/O server and its transport, the device object (link, connect, identity check,
// command map), then the main sheet; or, for a program that connects on its shown window, the
// command map, the sheet, and the connection and identity check as its first reads. Every failure is told to the user once and ends the
// program; there is no retry. The points another program built on this one changes are
// virtual. UI thread only; one object per program run.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "kv/hartio/IKVHartIO.h"
#include "kv/platform/KvComPtr.h"
#include "server/HartServerSetup.h"
#include "startup/PallasSettings.h"

class CHartDevice;

namespace kv::platform {
class SingleInstance;
}

namespace kv::pallas {

// The command map the program loads for every device it serves.
inline constexpr std::uint8_t kPallasMfgId = 101;
inline constexpr std::uint8_t kPallasDeviceType = 205;
inline constexpr std::uint8_t kLancetMfgId = 224;
inline constexpr std::uint8_t kLancetDeviceType = 172;
// The code of the start-up's own errors.
inline constexpr int kAppErrorCode = 10001;

class PallasStartup {
public:
    PallasStartup();
    virtual ~PallasStartup();
    PallasStartup(const PallasStartup&) = delete;
    PallasStartup& operator=(const PallasStartup&) = delete;

    // Runs the start-up and, when it succeeds, the sheet. `args` starts with the program's name.
    // Returns the program's exit code: 0 once the sheet ran, 1 when the start-up ended early.
    int Run(std::span<const std::string> args);

    // The folder of the definition files; the program's own "Devices" folder when not set.
    void SetDefinitionFolder(std::string folder) { m_definitionFolder = std::move(folder); }

protected:
    virtual KvComPtr<IKVHartIO> CreateServer();
    virtual kv::appkit::ServerOptions MakeServerOptions();
    virtual bool IsServedDevice(std::uint8_t mfgId, std::uint8_t deviceType) const;
    // The main sheet, run modally; the device object and the server are ready.
    virtual void RunSheet() = 0;
    // The name of the program's single-instance lock.
    virtual std::string InstanceName() const;
    // Installs the HART lock the program's pages hold around their command sequences; a program
    // whose pages run without one overrides it with nothing.
    virtual void InstallApplicationLock();
    // The program's section of the settings file and folder of its data ("PALLAS").
    virtual std::string ProductSection() const;
    // The program's title (message boxes, the framework's registration) and device name.
    virtual std::string ProductTitle() const;
    virtual std::string DeviceName() const;
    // The product's folder and its data folder's name; empty: the section and "data".
    virtual std::string ProductFolder() const { return {}; }
    virtual std::string DataFolderName() const { return {}; }
    virtual StartupSettings ReadSettings() const;
    // The identity whose command map the program loads.
    virtual std::uint8_t MapMfgId() const { return kPallasMfgId; }
    virtual std::uint8_t MapDeviceType() const { return kPallasDeviceType; }
    // True: the device object and its link exist (errors not shown) before the transport opens.
    virtual bool DeviceBeforeTransport() const { return false; }
    // The program's last work before it ends; `server` is null when none was created.
    virtual void LeaveProgram(IKVHartIO* server);
    // Online, after the command map is loaded: the identity into the variable map (and whatever
    // else the program reads before its sheet, or on it before its first page's reads). Throws
    // what the device's requests throw.
    virtual void ReadDeviceAtStart(CHartDevice& device);
    // True: the launcher's -o makes the start offline (the program takes no start-up file).
    virtual bool OfflineSwitchSetsState() const { return false; }
    // The box of an error that is neither the device's nor the start-up's own.
    virtual std::string UnknownErrorText() const;
    // True: online, the sheet shows before the device is connected, and its first page's
    // start-up reads connect, check and read it first (RunStartupReads); a failure is told as
    // before the sheet, closes the sheet and ends the program with 1. False: all of that before
    // the sheet runs.
    virtual bool ConnectsOnShownWindow() const { return false; }
    // After the connection on the shown window has read the device (ReadDeviceAtStart): what
    // the sheet learns from it. Throws as the reads do.
    virtual void DeviceConnected() {}

private:
    int RunWithServer(const KvComPtr<IKVHartIO>& server);
    bool StartServer(IKVHartIO& server);
    void CreateDeviceObject();
    // The device object, connected and read only when `connectNow`; throws CKvDbException
    // with the user's text when it cannot serve.
    void SetUpDevice(bool connectNow);
    // Connects and checks the identity; throws CKvDbException when it is not a served device.
    void ConnectDevice(CHartDevice& device);
    // The connection run by the first page's start-up reads; false once failed and told.
    bool ConnectOnShownWindow();
    // False when it ended with an error (told to the user).
    bool RunDeviceAndSheet();
    // Runs `work`; false when it threw (logged, and told unless told already).
    bool ToldIfFailed(const std::function<void()>& work);
    void ShowError(const std::string& text);  // logged and shown
    void ShowBox(const std::string& text);

    std::string m_definitionFolder;
    // The connection on the shown window failed (told): the program ends with 1.
    bool m_connectFailed = false;
    // Held for the program's run: tells later instances that this one runs.
    std::unique_ptr<kv::platform::SingleInstance> m_instance;
};

}  // namespace kv::pallas

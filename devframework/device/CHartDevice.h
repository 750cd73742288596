#pragma once
// The process-wide HART device object of the newer applications: the command maps loaded from
// device-definition files (by map name), the current command and variable map that requests are
// built from and pages read, the transport to the HART I/O server, connect and identity, and
// every single and canned HART command with its failure reporting (log, box, exception).
//
// Lifetime: created by the first GetInstance(true), deleted by DestroyInstance (the program's
// HartServerScope does it before releasing the server). It owns its maps and its link.
//
// Threading: the device lock guards the map registry and Connect. Sends take no lock of this
// object: any thread may send, and the server orders the exchanges. Maps are selected on the
// user-interface thread at start-up, before workers run.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CHartCmdMap;
class CHartIoLinkBase;
class CHartVariableMap;
class CKvDbException;
class CmdCtrlBlock;
class KvComError;

class CHartDevice {
public:
    virtual ~CHartDevice();
    CHartDevice(const CHartDevice&) = delete;
    CHartDevice& operator=(const CHartDevice&) = delete;

    // The instance; with create it is made on first use, else null until then.
    static CHartDevice* GetInstance(bool create);
    // Deletes the instance with its maps and link (nothing when there is none).
    static void DestroyInstance();

    // Takes ownership; the link held so far is deleted.
    void SetIoLink(CHartIoLinkBase* link);
    CHartIoLinkBase* GetIoLink() const { return m_ioLink.get(); }
    void SetOffline(bool offline);
    void SetShowErrors(bool show) { m_showErrors = show; }
    bool GetShowErrors() const { return m_showErrors; }

    // HART command 0 through the link; *error and *status receive its outcome. With a nonzero
    // error: logged, and thrown as CKvHartException 10022 when asked.
    int Connect(std::int16_t* error, std::int16_t* status, bool throwOnError);
    std::uint8_t GetManufacturerId() const;
    std::uint8_t GetDeviceType() const;
    // Copies the identity of the last connect into the current variable map.
    void UpdateIdentityVariables();

    // 0, or the code (or HRESULT) of the failed load.
    int LoadCmdMapFor(std::uint8_t mfgId, std::uint8_t deviceType, std::uint8_t revision,
                      bool makeCurrent);
    std::string BuildCmdMapName(std::uint8_t mfgId, std::uint8_t deviceType, std::uint8_t revision);
    bool CmdMapFileExists(const std::string& name);
    int SelectCmdMap(const char* name, bool makeCurrent);
    int LoadCmdMapFile(const char* path, CHartCmdMap* map);
    void AddProgrammaticVariables(CHartVariableMap* variables);
    void AddCmdMap(const char* name, CHartCmdMap* map);
    // Null for an unknown name, or CKvHartException 10010 with throwIfMissing.
    CHartCmdMap* GetCmdMap(const char* name, bool throwIfMissing);

    CHartCmdMap* GetCurrentCmdMap() const { return m_currentCmdMap; }
    CHartVariableMap* GetCurrentVariableMap() const { return m_currentVarMap; }

    // Folder of the definition files: the program's "Devices" folder unless set otherwise.
    const std::string& GetDefinitionFolder() const { return m_definitionFolder; }
    void SetDefinitionFolder(const std::string& folder) { m_definitionFolder = folder; }

    // subcmd -1: none. A null block: an internal one (wait, show errors, no throw). True for a
    // usable reply; false for a failure handled without throwing.
    bool SendHartCmd(int cmd, CmdCtrlBlock* block = nullptr, int subcmd = -1);
    // A canned command, sequence or command number ("n" or "n,m") of the current map, step by
    // step, with the caller's block.
    void SendCannedCmd(const char* name, CmdCtrlBlock* block);

private:
    CHartDevice();

    std::string MapFilePath(const std::string& name, bool writeBackExtension) const;
    void MakeCurrent(CHartCmdMap* map);
    CHartIoLinkBase& Link() const;
    // A box with the product title, when this object shows errors and the caller asked.
    void ShowBox(const std::string& text, bool callerShows) const;
    // The failed-load table: log, box unless already reported, and the result.
    int ReportLoadFailure(const std::string& text, const CKvDbException& error);
    int ReportLoadFailure(const std::string& path, const KvComError& error);
    void StoreStatusVariables(const CmdCtrlBlock& block);
    // Logs and shows a reply that is not usable, then throws CKvHartException 10009.
    [[noreturn]] void ReportFailedReply(int cmd, int subcmd, CmdCtrlBlock& block, bool callerShows);

    std::string m_definitionFolder;
    // Read by any sending thread; switched with the variable map on the UI thread.
    std::atomic<CHartCmdMap*> m_currentCmdMap;
    std::unique_ptr<CHartCmdMap> m_defaultMap;
    std::mutex m_lock;  // the device lock: guards m_cmdMaps, m_replacedMaps and Connect
    std::map<std::string, std::unique_ptr<CHartCmdMap>> m_cmdMaps;
    // Maps whose name was registered again: another thread may still use one, so they live as
    // long as this object.
    std::vector<std::unique_ptr<CHartCmdMap>> m_replacedMaps;
    std::atomic<CHartVariableMap*> m_currentVarMap;
    std::atomic<bool> m_showErrors{true};
    std::unique_ptr<CHartIoLinkBase> m_ioLink;
};

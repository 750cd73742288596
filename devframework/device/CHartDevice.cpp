/*
 * Keeps the program's single HART device: its I/O link, the command maps loaded from definition
 * files, and the current map with its variables. A map request builds a name from manufacturer,
 * device type and revision, looks among the loaded maps, and otherwise loads the file, adds the
 * guaranteed variables, resolves the definitions and registers the map. Connect runs over the
 * link, and UpdateIdentityVariables then copies the link's identity into the current map. A link
 * must be set before either of these, while maps can be loaded without one. Load failures are
 * logged, shown if allowed, and returned as codes.
 */
#include "device/CHartDevice.h"

#include <array>
#include <filesystem>
#include <utility>

#include "io/CHartIoLinkBase.h"
#include "kv/hartcmds/commands/CHartCmdMap.h"
#include "kv/hartcmds/commands/CHartCmdXmlLoader.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartcmds/support/CKvWlqException.h"
#include "kv/hartcmds/support/CKvXmlException.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartcmds/variables/CHartVariableMap.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/hartcmds/variables/HartTypes.h"
#include "kv/platform/KvComError.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/ProfileFile.h"
#include "settings/ApplicationRegistry.h"
#include "settings/FrameworkLog.h"

using kv::devframework::FrameworkLog;
using kv::hartcmds::StringPrintf;

namespace {

constexpr int kMapNotFoundCode = 10010;
constexpr int kConnectFailedCode = 10022;

// The extension of definition files comes from the bare settings file, which the profile
// functions take from the Windows folder, not from the product's own settings file.
constexpr const char* kSettingsFile = "KVSettings.ini";
constexpr const char* kConfigSection = "CONFIG";
constexpr const char* kExtensionKey = "EXT";
constexpr const char* kDefaultExtension = ".kvx";
constexpr std::uint32_t kExtensionBufferSize = 255;

// Revision 1 falls back to the map without a revision when it has no file of its own.
constexpr std::uint8_t kFallbackRevision = 1;

// A null text means that MakeGuaranteedVariable leaves the variable's own default for that setting
// in place.
struct GuaranteedVariable {
    const char* name;
    std::int32_t type;
    const char* displayName;
    const char* description;
    const char* format;
};

constexpr std::array<GuaranteedVariable, 5> kGuaranteedVariables{{
    {"SubCmdNumEx", H_UINT, nullptr, "Extended SubCmdNum", nullptr},
    {"SubCmdNum", H_UCHAR, nullptr, "Set to the value of this sub command number", nullptr},
    {"DeviceStatus", H_UCHAR, "Device Status",
     "Contains the device status in the response to last HART command sent.", "%02X"},
    {"HartCmdStatus", H_UCHAR, "Hart Cmd Status",
     "Contains the HART command status in the response to last HART command sent.", "%02X"},
    {"SubCmdPacketLength", H_UCHAR, nullptr, nullptr, nullptr},
}};

std::mutex g_instanceMutex;  // guards g_instance
CHartDevice* g_instance = nullptr;

// Read from the settings for each path that is built, so a changed extension applies to the next
// load. The buffer holds at most 254 characters and the NUL.
std::string ReadExtension() {
    std::array<char, kExtensionBufferSize> buffer{};
    kv::platform::GetPrivateProfileString(kConfigSection, kExtensionKey, kDefaultExtension,
                                          buffer.data(), kExtensionBufferSize, kSettingsFile);
    return buffer.data();
}

std::unique_ptr<CKvHartVariable> MakeGuaranteedVariable(const GuaranteedVariable& guaranteed) {
    auto variable = std::make_unique<CKvHartVariable>(guaranteed.name, guaranteed.type, 1);
    if (guaranteed.description) {
        variable->SetDescription(guaranteed.description);
    }
    if (guaranteed.displayName) {
        variable->SetDisplayName(guaranteed.displayName);
    }
    if (guaranteed.format) {
        variable->SetAsStringFormat(guaranteed.format);
    }
    return variable;
}

}  // namespace

// The empty default map becomes current at once, so the current map and variable pointers are
// usable before the first load. It is not entered in m_cmdMaps, so no name finds it.
CHartDevice::CHartDevice()
    : m_definitionFolder(CHartCmdXmlLoader::GetDefaultConfigFolder()),
      m_defaultMap(std::make_unique<CHartCmdMap>()) {
    MakeCurrent(m_defaultMap.get());
}

// The loaded and replaced maps are released first and the link after them. The default map goes
// later, with the members.
CHartDevice::~CHartDevice() {
    m_cmdMaps.clear();
    m_replacedMaps.clear();
    m_ioLink.reset();
}

// The lock covers both the test and the creation, so two threads calling at once cannot make two
// devices. With `create` false the result may be null.
CHartDevice* CHartDevice::GetInstance(bool create) {
    std::lock_guard lock(g_instanceMutex);
    if (!g_instance && create) {
        g_instance = new CHartDevice();
    }
    return g_instance;
}

void CHartDevice::DestroyInstance() {
    // The pointer is taken out under the lock but deleted after the lock is released. A
    // GetInstance call made during the destruction therefore neither blocks on this mutex nor gets
    // the dying object. Pointers handed out earlier are invalid from then on.
    CHartDevice* instance = nullptr;
    {
        std::lock_guard lock(g_instanceMutex);
        instance = std::exchange(g_instance, nullptr);
    }
    delete instance;
}

// Takes ownership of `link` and deletes the previous one, so references obtained from Link()
// before this call must no longer be used. A null clears the link, and Link() then throws.
void CHartDevice::SetIoLink(CHartIoLinkBase* link) {
    m_ioLink.reset(link);
}

CHartIoLinkBase& CHartDevice::Link() const {
    if (!m_ioLink) {
        throw KvComError(E_POINTER, "No HART I/O link is set");
    }
    return *m_ioLink;
}

void CHartDevice::SetOffline(bool offline) {
    Link().SetOffline(offline);
}

std::uint8_t CHartDevice::GetManufacturerId() const {
    return Link().m_MfgID;
}

std::uint8_t CHartDevice::GetDeviceType() const {
    return Link().m_DeviceType;
}

// Both pointers change together, because the variable map belongs to the command map. Neither
// pointer owns anything: the map must stay alive in m_defaultMap, m_cmdMaps or m_replacedMaps.
void CHartDevice::MakeCurrent(CHartCmdMap* map) {
    m_currentCmdMap = map;
    m_currentVarMap = map->GetVariableMap();
}

// ---- connect and identity

int CHartDevice::Connect(std::int16_t* error, std::int16_t* status, bool throwOnError) {
    // A caller that does not want the outcome words still gets a sound connect.
    std::int16_t ignoredError = 0;
    std::int16_t ignoredStatus = 0;
    error = error ? error : &ignoredError;
    status = status ? status : &ignoredStatus;
    // Held for the whole exchange, so GetCmdMap and AddCmdMap on other threads wait until the
    // connect has ended.
    std::lock_guard lock(m_lock);
    const int result = Link().Connect(error, status);
    // The error word alone decides success. A nonzero status with error 0 still counts as
    // connected, and the caller finds it in `status`.
    if (*error == 0) {
        return result;
    }
    const std::string text =
        StringPrintf("Failed to connect to the device:\nError=%d, Status=%d", *error, *status);
    FrameworkLog(kLogError, "%s.  KvHartComm Error = %d", text.c_str(), *error);
    // Without `throwOnError` the failure shows only in the log, the outputs and the result. The
    // exception carries the error as its status and the status as its response word, where the
    // cast keeps the bits: -1 becomes 0xFFFF.
    if (throwOnError) {
        CKvHartException failure(kConnectFailedCode);
        failure.Format("%s", text.c_str());
        failure.SetStatus(*error);
        failure.SetRspWord(static_cast<std::uint16_t>(*status));
        throw failure;
    }
    return result;
}

// Writes to the current map only; the variables of other maps keep their values. After another map
// is made current, this has to run again for its variables to carry the identity.
void CHartDevice::UpdateIdentityVariables() {
    const CHartIoLinkBase& link = Link();
    const std::array<std::pair<const char*, std::uint32_t>, 9> identity{{
        {"MfgID", link.m_MfgID},
        {"DeviceType", link.m_DeviceType},
        {"Preambles", link.m_Preambles},
        {"CmdRev", link.m_CmdRev},
        {"TxRev", link.m_TxRev},
        {"SWRev", link.m_SWRev},
        {"HWRev", link.m_HWRev},
        {"Flags", link.m_Flags},
        {"DeviceID", link.m_DeviceID},
    }};
    CHartVariableMap* variables = m_currentVarMap;
    for (const auto& [name, value] : identity) {
        CKvHartVariable* variable = variables->FindVariableByName(name, true);
        // A one-byte variable keeps the lowest byte of the 32-bit value.
        variable->SetValue(value);
        variable->SetInitialized(true);
    }
}

// ---- command maps

std::string CHartDevice::BuildCmdMapName(std::uint8_t mfgId, std::uint8_t deviceType,
                                         std::uint8_t revision) {
    // Manufacturer and type are written in hex but the revision in decimal: 0x17, 0x02 and
    // revision 3 give "Kv170203", and revision 10 ends in "10", not "0a". Type 0 gives
    // "KvUniversal" whatever the manufacturer. Revision 0 adds no digits.
    std::string name = "Kv";
    name +=
        deviceType == 0 ? std::string("Universal") : StringPrintf("%02x%02x", mfgId, deviceType);
    if (revision == 0) {
        return name;
    }
    std::string withRevision = name + StringPrintf("%02d", revision);
    // Only revision 1 is checked on disk. Any other revision keeps its digits, and a missing file
    // then shows up as a load failure.
    if (revision == kFallbackRevision && !CmdMapFileExists(withRevision)) {
        return name;
    }
    return withRevision;
}

std::string CHartDevice::MapFilePath(const std::string& name, bool writeBackExtension) const {
    const std::string extension = ReadExtension();
    if (writeBackExtension) {
        // Written at once so the key exists after the first load; a failed write changes
        // nothing for this load.
        (void)kv::platform::WritePrivateProfileString(kConfigSection, kExtensionKey,
                                                      extension.c_str(), kSettingsFile);
    }
    // The extension is appended as plain text, so the setting has to include its dot: "Kv170203"
    // and ".kvx" give "Kv170203.kvx".
    return (std::filesystem::path(m_definitionFolder) / (name + extension)).string();
}

bool CHartDevice::CmdMapFileExists(const std::string& name) {
    // With the error_code overload, a path that cannot be examined counts as not existing instead
    // of raising an exception.
    std::error_code ignored;
    return std::filesystem::exists(MapFilePath(name, false), ignored);
}

int CHartDevice::LoadCmdMapFor(std::uint8_t mfgId, std::uint8_t deviceType, std::uint8_t revision,
                               bool makeCurrent) {
    return SelectCmdMap(BuildCmdMapName(mfgId, deviceType, revision).c_str(), makeCurrent);
}

// Returns 0 when the map is loaded, either now or earlier. A name already registered is not read
// from disk again, so later changes to its file have no effect on it.
int CHartDevice::SelectCmdMap(const char* name, bool makeCurrent) {
    name = name ? name : "";
    if (CHartCmdMap* loaded = GetCmdMap(name, false)) {
        if (makeCurrent) {
            MakeCurrent(loaded);
        }
        return 0;
    }
    // The process's current folder stays as it is: the loader resolves includes against the
    // including file, and the path here is complete.
    const std::string path = MapFilePath(name, true);
    // The map is loaded before it is registered. If the load fails, the unique_ptr deletes the
    // half-filled map, and the registered maps and the current map stay as they were.
    auto map = std::make_unique<CHartCmdMap>();
    const int result = LoadCmdMapFile(path.c_str(), map.get());
    if (result != 0) {
        return result;
    }
    // Ownership passes to AddCmdMap, which ignores null arguments. Neither can be null here, so
    // the released map is sure to find its owner.
    CHartCmdMap* added = map.release();
    AddCmdMap(name, added);
    if (makeCurrent) {
        MakeCurrent(added);
    }
    return 0;
}

// Fills the caller's map and turns the four exception types below into a nonzero-on-failure code;
// other exceptions pass through. After a failure the map may be partly filled and should be
// discarded.
int CHartDevice::LoadCmdMapFile(const char* path, CHartCmdMap* map) {
    try {
        {
            // The inner block ends the loader's life before the variables are added and the
            // definitions resolved.
            CHartCmdXmlLoader loader(map);
            loader.LoadXmlFile(path);
        }
        // The guaranteed variables exist before the passes, so commands may name them.
        AddProgrammaticVariables(map->GetVariableMap());
        map->ResolveLoadedDefinitions(false, false);
        return 0;
    } catch (const CKvXmlException& error) {
        // The exception may name a file other than `path`, such as an included one, and that name
        // is the more useful one in the message.
        const std::string& file =
            error.GetFileName().empty() ? std::string(path) : error.GetFileName();
        return ReportLoadFailure(StringPrintf("Failure occurred loading %s\n%s", file.c_str(),
                                              error.GetErrorMessage().c_str()),
                                 error);
    } catch (const CKvHartException& error) {
        return ReportLoadFailure(StringPrintf("Failure occurred after loading %s:\n%s", path,
                                              error.GetErrorMessage().c_str()),
                                 error);
    } catch (const CKvWlqException& error) {
        return ReportLoadFailure(
            StringPrintf("Failure occurred loading %s:\n%s", path, error.GetErrorMessage().c_str()),
            error);
    } catch (const KvComError& error) {
        return ReportLoadFailure(path, error);
    }
}

// Logs in every case, but asks for a box only when the exception is not already marked as
// reported, so the user does not see the same failure twice.
int CHartDevice::ReportLoadFailure(const std::string& text, const CKvDbException& error) {
    FrameworkLog(kLogError, "%s", text.c_str());
    if (!error.IsReported()) {
        ShowBox(text, true);
    }
    return error.GetErrorCode();
}

// A KvComError is not checked for a reported mark, so the box is requested each time. The HRESULT
// itself becomes the load result.
int CHartDevice::ReportLoadFailure(const std::string& path, const KvComError& error) {
    const std::string text = StringPrintf("COM error occurred while loading %s\n%s", path.c_str(),
                                          kv::platform::HResultText(error.Error()).c_str());
    FrameworkLog(kLogError, "%s", text.c_str());
    ShowBox(text, true);
    return error.Error();
}

void CHartDevice::AddProgrammaticVariables(CHartVariableMap* variables) {
    try {
        for (const GuaranteedVariable& guaranteed : kGuaranteedVariables) {
            // A definition from the file wins: the variable is created only when the map has none
            // of that name.
            if (variables->FindVariableByName(guaranteed.name, false)) {
                continue;
            }
            variables->AddVariable(MakeGuaranteedVariable(guaranteed), false);
            FrameworkLog(kLogWarn,
                         "Variable %s was not defined in xml.  Creating it programmatically.",
                         guaranteed.name);
        }
    } catch (const CKvHartException&) {
        // A map that refuses one of them still loads; the variables after it stay missing and
        // a later lookup reports them by name.
    }
}

// Takes ownership of `map`, except when an argument is null: then nothing is stored and the map
// remains the caller's.
void CHartDevice::AddCmdMap(const char* name, CHartCmdMap* map) {
    if (!name || !map) {
        return;
    }
    std::lock_guard lock(m_lock);
    FrameworkLog(kLogInfo, "AddCmdMap() \"%s\"", name);
    std::unique_ptr<CHartCmdMap>& entry = m_cmdMaps[name];
    // Registering the same map again must stop here. Otherwise the pointer would move to
    // m_replacedMaps and be stored in `entry` too, and would be deleted twice.
    if (entry.get() == map) {
        return;
    }
    if (entry) {
        // The old map is kept until the device is destroyed, because the current map pointers or a
        // caller of GetCmdMap may still refer to it. This also covers two threads that load the
        // same name at once.
        m_replacedMaps.push_back(std::move(entry));
    }
    entry.reset(map);
}

// The device keeps ownership of the result, which stays valid until the device is destroyed, even
// if another map takes over its name. A null name is looked up as the empty one.
CHartCmdMap* CHartDevice::GetCmdMap(const char* name, bool throwIfMissing) {
    name = name ? name : "";
    std::lock_guard lock(m_lock);
    const auto found = m_cmdMaps.find(name);
    if (found != m_cmdMaps.end()) {
        return found->second.get();
    }
    if (!throwIfMissing) {
        return nullptr;
    }
    CKvHartException missing(kMapNotFoundCode);
    missing.Format("Could not find the command map for \"%s\"", name);
    FrameworkLog(kLogError, "%s", missing.GetErrorMessage().c_str());
    throw missing;
}

// ---- boxes

void CHartDevice::ShowBox(const std::string& text, bool callerShows) const {
    // Both the device-wide switch and the caller must allow the box. The load failure reports
    // write to the log before they come here, so a suppressed box loses no information.
    if (!m_showErrors || !callerShows) {
        return;
    }
    kv::platform::GetNotifier().MessageBox(
        text, kv::devframework::RegisteredApplication().productTitle, MB_OK);
}

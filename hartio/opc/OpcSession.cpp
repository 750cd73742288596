/*
 * Keeps one OPC server with one group and one device item, and carries a request out by writing
 * the item and its reply back by reading it. Program threads leave requests in flags; RunDueSteps
 * turns them into StartServer and then SelectDevice, which stores the synchronous I/O that
 * Exchange needs. Interfaces shared with program threads are copied under m_interfaceMutex and
 * called after it is let go. Browsing has its own path: PostBrowse stores one request, ServeBrowse
 * runs it and Results returns a copy of what it found. Release gives up the interfaces and lowers
 * the initialized flags.
 */
#include "opc/OpcSession.h"

#include <cstdio>
#include <utility>

#include "kv/platform/KvVariant.h"
#include "line/ReplyFrame.h"

namespace kv::hartio {

namespace {

constexpr char kGroupName[] = "AnyGroup";
constexpr std::uint32_t kGroupUpdateRateMs = 1500;
constexpr std::uint32_t kGroupClientHandle = 1;
constexpr std::uint32_t kItemClientHandle = 2;
// Replies longer than the reply buffer are frame errors, never cut short.
constexpr std::size_t kOpcReplyCapacity = ReplyFrame::kCapacity;

// The box texts are fixed and carry no error code; the code goes into the log line written beside
// them.
constexpr char kStartServerFailed[] = "Start Server Failed";
constexpr char kCreateGroupFailed[] = "Create Group Failed";
constexpr char kRemoveItemFailed[] = "Failed to remove item ";
constexpr char kCouldNotOpenDevice[] = "Could not open device";
constexpr char kNoSyncIo[] = "Could not get Sync IO handle";
constexpr char kWriteFailed[] = "Write command failed";
constexpr char kReadFailed[] = "Read command failed";

OpcGroupDefinition AnyGroup() {
    OpcGroupDefinition group;
    group.name = kGroupName;
    group.active = false;
    group.requestedUpdateRateMs = kGroupUpdateRateMs;
    group.clientGroup = kGroupClientHandle;
    group.hasTimeBias = false;
    group.percentDeadband = 0.0F;
    group.localeId = 0;
    return group;
}

OpcItemDefinition DeviceItem(const std::string& itemName) {
    OpcItemDefinition item;
    item.itemId = itemName;
    item.active = false;
    item.clientItem = kItemClientHandle;
    // Exchange accepts a read value of this type only, so the two have to change together.
    item.requestedDataType = VT_ARRAY | VT_UI1;
    return item;
}

}  // namespace

OpcSession::OpcSession() : m_provider(kOpcDefaultProvider, kOpcProviderEntry) {}

OpcSession::~OpcSession() {
    Release();
}

void OpcSession::SetReporter(Reporter reporter) {
    m_reporter = std::move(reporter);
}

void OpcSession::SetProvider(std::string nameOrPath) {
    m_provider.SetName(std::move(nameOrPath));
}

// Each format gets the code first and the text second, so a %s has to follow a %x; printf ignores
// arguments that a format does not use. A line longer than 511 characters is cut to fit the
// buffer.
void OpcSession::Log(const char* format, HRESULT hr, const char* text) {
    if (!m_reporter.log) {
        return;
    }
    char line[512];
    std::snprintf(line, sizeof line, format, static_cast<unsigned>(hr), text ? text : "");
    m_reporter.log(line);
}

void OpcSession::Box(const char* text) {
    if (m_reporter.box) {
        m_reporter.box(text);
    }
}

void OpcSession::RequestStart(std::string computerName) {
    m_computerName = std::move(computerName);
    // A server already running is not restarted: RunDueSteps passes over the request while
    // m_serverInitialized is set, and the request stays until Release lowers that flag or
    // CancelStart withdraws it.
    m_startRequest = 1;
}

void OpcSession::RequestDevice(std::string itemName) {
    m_itemName = std::move(itemName);
    // Lowered so that RunDueSteps selects again even when a device is already in use.
    m_deviceInitialized = 0;
    m_deviceRequest = 1;
}

// The start comes first because SelectDevice adds its item to the group that StartServer creates.
// When the start fails, the device request is left for the next pass; that pass no longer has a
// start request, finds no group and fails in SelectDevice.
bool OpcSession::RunDueSteps() {
    if (m_startRequest != 0 && m_serverInitialized == 0 && !StartServer()) {
        return false;
    }
    if (m_deviceRequest != 0 && m_deviceInitialized == 0 && !SelectDevice()) {
        return false;
    }
    return true;
}

bool OpcSession::StartServer() {
    // A failed start is not tried again until the program asks for it again.
    m_startRequest = 0;
    KvComPtr<OpcClassFactory> factory;
    // This code stands when the provider has no entry point, so that case is reported like a
    // refused class object.
    HRESULT hr = kClassNotRegistered;
    if (auto entry = reinterpret_cast<OpcGetClassObjectFunction>(m_provider.Entry())) {
        hr = entry(kOpcServerProgId, m_computerName.c_str(), &factory);
    }
    if (FAILED(hr) || !factory) {
        Log("Start OPC -- CoGetClassObject Failed. Err = %x Server = %s\r\n", hr,
            m_computerName.c_str());
        Box(kStartServerFailed);
        return false;
    }
    // Server and group are held in locals until both exist. A return on failure releases them and
    // leaves the members as they were.
    KvComPtr<OpcServer> server;
    hr = factory->CreateServer(&server);
    factory.Reset();
    if (FAILED(hr) || !server) {
        Log("Start OPC -- CreateInstance Failed. Err = %x\r\n", hr);
        return false;
    }
    std::uint32_t groupHandle = 0;
    KvComPtr<OpcGroup> itemMgt;
    hr = server->AddGroup(AnyGroup(), &groupHandle, &itemMgt);
    if (FAILED(hr) || !itemMgt) {
        Log("Start OPC -- AddGroup Failed. Err = %x\r\n", hr);
        Box(kCreateGroupFailed);
        return false;
    }
    {
        std::lock_guard guard(m_interfaceMutex);
        m_server = std::move(server);
        m_itemMgt = std::move(itemMgt);
        m_groupHandle = groupHandle;
    }
    // Logged before the flag is raised: the caller waiting on the flag goes on at once.
    Log("Calling ThreadSetOPCMode succeeded.\r\n", S_OK);
    m_serverInitialized = 1;
    return true;
}

// Replaces the current item with the one named by m_itemName. The request is cleared at the start,
// so a failed selection is not repeated until RequestDevice is called again.
bool OpcSession::SelectDevice() {
    m_deviceRequest = 0;
    KvComPtr<OpcGroup> itemMgt;
    {
        std::lock_guard guard(m_interfaceMutex);
        // The old I/O goes before anything can fail: after a failed selection Exchange ends with
        // WriteFailed instead of writing to the former item.
        m_syncIO.Reset();
        itemMgt = m_itemMgt;
    }
    if (!itemMgt) {
        // The group went with OPCRemoveDevice or never came: there is nothing to add the item to.
        Log("OPC AddItems Failed. Err =  %x\r\n", E_POINTER);
        Box(kCouldNotOpenDevice);
        return false;
    }
    if (m_hasItem) {
        HRESULT itemError = S_OK;
        const HRESULT hr = itemMgt->RemoveItems(m_itemHandle, &itemError);
        // The item counts as gone even if the removal failed. The failure is reported, but the new
        // item is still added.
        m_hasItem = false;
        if (FAILED(hr) || FAILED(itemError)) {
            Log("OPC removeItems Failed. Err =  %x\r\n", FAILED(hr) ? hr : itemError);
            Box(kRemoveItemFailed);
        }
    }
    if (!AddDeviceItem(*itemMgt)) {
        return false;
    }
    KvComPtr<OpcSyncIO> syncIO;
    // If this fails, the item stays in the group with m_hasItem set, and the next selection
    // removes it.
    const HRESULT hr = itemMgt->GetSyncIO(&syncIO);
    if (FAILED(hr) || !syncIO) {
        Log("ThreadOPCSetDevice QueryInterface -- Could not get Sync IO handle. err = %x\r\n", hr);
        Box(kNoSyncIo);
        return false;
    }
    {
        std::lock_guard guard(m_interfaceMutex);
        m_syncIO = std::move(syncIO);
    }
    Log("calling ThreadOPCSetDevice  Succeeded\r\n", S_OK);
    m_deviceInitialized = 1;
    return true;
}

// Success needs two good results, that of the call and that of the item itself. The handle is kept
// only when both are good, so m_hasItem never marks an item that the server refused.
bool OpcSession::AddDeviceItem(OpcGroup& itemMgt) {
    std::uint32_t handle = 0;
    HRESULT itemError = S_OK;
    const HRESULT hr = itemMgt.AddItems(DeviceItem(m_itemName), &handle, &itemError);
    if (FAILED(hr)) {
        Log("OPC AddItems Failed. Err =  %x\r\n", hr);
        Box(kCouldNotOpenDevice);
        return false;
    }
    if (FAILED(itemError)) {
        Log("ThreadOPCSetDevice -- Could not open device. err = %x\r\n", itemError);
        Box(kCouldNotOpenDevice);
        return false;
    }
    m_itemHandle = handle;
    m_hasItem = true;
    return true;
}

OpcSession::Outcome OpcSession::Exchange(std::span<const std::uint8_t> request,
                                         std::vector<std::uint8_t>& reply) {
    reply.clear();
    KvComPtr<OpcSyncIO> syncIO;
    {
        std::lock_guard guard(m_interfaceMutex);
        // The local reference keeps the interface alive for both the write and the read, even if
        // RemoveDevice drops the member in between. Without a selected device it is null, and the
        // exchange ends as a failed write with E_POINTER.
        syncIO = m_syncIO;
    }
    HRESULT itemError = S_OK;
    HRESULT hr =
        syncIO ? syncIO->Write(m_itemHandle,
                               KvVariant(std::vector<std::uint8_t>(request.begin(), request.end())),
                               &itemError)
               : E_POINTER;
    if (FAILED(hr)) {
        Log("m_pIOPCSyncIO->Write failed. err = %x\r\n", hr);
        Box(kWriteFailed);
        return Outcome::WriteFailed;
    }
    if (FAILED(itemError)) {
        Log("m_pIOPCSyncIO->Write Writing Result Failed. err = %x\r\n", itemError);
        Box(kWriteFailed);
        return Outcome::WriteRejected;
    }
    KvVariant value;
    // Cleared so that the read is not judged by the code the write left behind.
    itemError = S_OK;
    hr = syncIO->Read(kOpcReadFromCache, m_itemHandle, &value, &itemError);
    if (FAILED(hr) || FAILED(itemError)) {
        // A failed call takes precedence over a failed item in both the text and the code. The two
        // share one outcome, so only the log tells them apart.
        Log(FAILED(hr) ? "m_pIOPCSyncIO->Read  Failed. err = %x\r\n"
                       : "m_pIOPCSyncIO->Read Result Failed. err = %x\r\n",
            FAILED(hr) ? hr : itemError);
        Box(kReadFailed);
        return Outcome::ReadFailed;
    }
    if (value.Type() != (VT_ARRAY | VT_UI1)) {
        Log("SafeArrayGetUBound Read Result Failed. err = %x\r\n", DISP_E_TYPEMISMATCH);
        Box(kReadFailed);
        return Outcome::BadValue;
    }
    const auto& bytes = value.Array<std::uint8_t>();
    // Unlike the other failures here, this one is logged without a box.
    if (bytes.size() > kOpcReplyCapacity) {
        Log("OPC reply longer than the reply buffer. err = %x\r\n", DISP_E_OVERFLOW);
        return Outcome::Oversize;
    }
    reply = bytes;
    return Outcome::Reply;
}

// Takes no lock itself: both callers hold m_interfaceMutex.
void OpcSession::ReleaseDeviceInterfaces() {
    m_syncIO.Reset();
    m_itemMgt.Reset();
}

void OpcSession::RemoveDevice() {
    {
        std::lock_guard guard(m_interfaceMutex);
        ReleaseDeviceInterfaces();
    }
    // The server and m_groupHandle stay, so a later Release can still remove the group.
    m_deviceInitialized = 0;
}

void OpcSession::Release() {
    KvComPtr<OpcServer> server;
    std::uint32_t groupHandle = 0;
    {
        std::lock_guard guard(m_interfaceMutex);
        ReleaseDeviceInterfaces();
        m_browser.Reset();
        m_names.Reset();
        // Moved out and zeroed under the lock, so the RemoveGroup call below runs without it and a
        // second Release, such as the destructor's, finds nothing to remove.
        server = std::move(m_server);
        groupHandle = std::exchange(m_groupHandle, 0);
    }
    if (server && groupHandle != 0) {
        (void)server->RemoveGroup(groupHandle, false);
    }
    // The server goes last because RemoveGroup is called through it.
    server.Reset();
    m_hasItem = false;
    m_serverInitialized = 0;
    m_deviceInitialized = 0;
    m_browserInitialized = 0;
}

void OpcSession::PostBrowse(BrowseCode code, std::int32_t direction, std::string name) {
    {
        std::lock_guard guard(m_browseMutex);
        m_browseCode = code;
        m_browseDirection = direction;
        m_browseName = std::move(name);
    }
    // Raised after the arguments are stored, so ServeBrowse does not see the flag before the
    // request it stands for.
    m_browsePending = 1;
}

OpcSession::BrowseResults OpcSession::Results() const {
    std::lock_guard guard(m_browseMutex);
    return m_results;
}

void OpcSession::ServeBrowse() {
    if (m_browsePending == 0) {
        return;
    }
    BrowseCode code = kBrowseNone;
    std::int32_t direction = 0;
    std::string name;
    {
        std::lock_guard guard(m_browseMutex);
        code = m_browseCode;
        direction = m_browseDirection;
        name = m_browseName;
    }
    // RunBrowse stores its results before the pending flag falls, so a caller that waits for the
    // flag can then read them with Results.
    RunBrowse(code, direction, name);
    {
        std::lock_guard guard(m_browseMutex);
        // A request posted while this one ran stays pending with its own code.
        if (m_browseCode != code) {
            // The flag is left up, so the next ServeBrowse call runs the newer request. For
            // example, a kBrowseItemId posted during a kBrowseNext is served on the following
            // call.
            return;
        }
        m_browseCode = kBrowseDone;
    }
    m_browsePending = 0;
}

void OpcSession::RunBrowse(BrowseCode code, std::int32_t direction, const std::string& name) {
    KvComPtr<OpcServer> server;
    KvComPtr<OpcBrowser> browser;
    {
        std::lock_guard guard(m_interfaceMutex);
        server = m_server;
        browser = m_browser;
    }
    // Starts from the last results, so a request changes only its own fields: kBrowseNext sets
    // name and fetched and leaves organization and itemId as they were.
    BrowseResults results = Results();
    switch (code) {
        case kBrowseOpen:
            if (server && SUCCEEDED(server->GetBrowser(&browser)) && browser) {
                std::lock_guard guard(m_interfaceMutex);
                m_browser = browser;
                // Raised after m_browser is stored, so whoever sees the flag can post requests
                // that need the browser.
                m_browserInitialized = 1;
            }
            return;
        case kBrowseOrganization:
            if (browser) {
                (void)browser->QueryOrganization(&results.organization);
            }
            break;
        case kBrowseEnumerate:
            // The old list goes first. Without a browser there is then no list, and kBrowseNext
            // reports 0 fetched instead of names from an earlier enumeration.
            m_names.Reset();
            if (browser) {
                (void)browser->BrowseOPCItemIDs(kOpcBrowseBranches, "", kOpcAnyDataType,
                                                kOpcAnyAccessRights, &m_names);
            }
            break;
        // Fetches from the list that kBrowseEnumerate left in m_names. A fetched count of 0 tells
        // the caller that the list has ended or that there is none; further calls also give 0
        // until the next enumeration.
        case kBrowseNext: {
            results.name.clear();
            std::uint32_t fetched = 0;
            if (m_names) {
                (void)m_names->Next(&results.name, &fetched);
                if (fetched == 0) {
                    // The end of the list: the next call starts from nothing.
                    m_names.Reset();
                    results.name.clear();
                }
            }
            results.fetched = static_cast<std::int32_t>(fetched);
            break;
        }
        case kBrowseChangePosition:
            if (browser) {
                (void)browser->ChangeBrowsePosition(direction, name);
            }
            // Moving the position yields no result, so the stored ones stay untouched.
            return;
        case kBrowseItemId:
            if (browser) {
                (void)browser->GetItemID(name, &results.itemId);
            }
            break;
        case kBrowseNone:
        case kBrowseDone:
            return;
    }
    // The lock is taken only for the store, so Results and PostBrowse do not wait while a provider
    // call runs.
    std::lock_guard guard(m_browseMutex);
    m_results = std::move(results);
}

}  // namespace kv::hartio

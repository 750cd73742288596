/*
 * Creates an OPC server object and walks its address space depth first, reporting branches without
 * children to the browse callback. The calls build on each other: Start obtains the server from
 * the given factory or the provider library, GetBrowseInterface gets a browser from it, and
 * BrowseDevices does nothing without that browser. Stop gives both up again.
 */
#include "connections/COrlentOpcServer.h"

#include <strings.h>

#include <cstdint>

#include <vector>

#include "connections/CKvDelegateString.h"
#include "kv/hartio/OpcBrowse.h"
#include "kv/hartio/OpcProvider.h"
#include "kv/platform/DebugOutput.h"
#include "kv/platform/DynamicLibrary.h"
#include "kv/platform/KvComError.h"
#include "kv/platform/Notifier.h"
#include "settings/ApplicationRegistry.h"

namespace {

constexpr char kSkippedBranch[] = "Device";

std::string LastName(const std::string& itemId) {
    const std::size_t slash = itemId.rfind('/');
    return slash == std::string::npos ? itemId : itemId.substr(slash + 1);
}

// The full item ids of the branches at the browser's position; empty when it cannot list them.
std::vector<std::string> ChildBranches(kv::hartio::OpcBrowser& browser) {
    std::vector<std::string> children;
    KvComPtr<kv::hartio::OpcEnumString> names;
    if (FAILED(browser.BrowseOPCItemIDs(kv::hartio::kOpcBrowseBranches, "",
                                        kv::hartio::kOpcAnyDataType,
                                        kv::hartio::kOpcAnyAccessRights, &names)) ||
        !names) {
        return children;
    }
    std::string name;
    std::uint32_t fetched = 0;
    // A name whose item id cannot be resolved is left out; the others are still listed.
    while (names->Next(&name, &fetched) == S_OK && fetched == 1) {
        std::string itemId;
        if (SUCCEEDED(browser.GetItemID(name, &itemId))) {
            children.push_back(std::move(itemId));
        }
    }
    return children;
}

}  // namespace

COrlentOpcServer::COrlentOpcServer(std::string progId, ServerFactory factory)
    : m_progId(std::move(progId)), m_factory(std::move(factory)) {}

COrlentOpcServer::~COrlentOpcServer() {
    if (m_started) {
        Stop();
    }
}

HRESULT COrlentOpcServer::Start() {
    KvComPtr<kv::hartio::OpcServer> server;
    const HRESULT hr = m_factory ? m_factory(m_progId, &server) : CreateFromProvider(m_progId, &server);
    // Success without an object counts as a failure too, so a normal return means that a server is
    // held.
    if (FAILED(hr) || !server) {
        m_started = false;
        throw KvComError(FAILED(hr) ? hr : E_POINTER, "the OPC server " + m_progId +
                                                          " could not be created");
    }
    m_server = std::move(server);
    m_started = true;
    return hr;
}

HRESULT COrlentOpcServer::CreateFromProvider(const std::string& progId,
                                             kv::hartio::OpcServer** server) {
    // Kept loaded for the process: the objects it made must not outlive their code.
    static kv::platform::DynamicLibrary provider;
    // A failed load is tried again on the next call, as the library stays unloaded.
    if (!provider.IsLoaded() && !provider.Load(kv::hartio::kOpcDefaultProvider)) {
        kv::platform::DebugOutput("Orlent: no OPC provider " + provider.Path().string() + ": " +
                                  provider.ErrorText());
        return kClassNotRegistered;
    }
    const auto entry =
        provider.Symbol<kv::hartio::OpcGetClassObjectFunction>(kv::hartio::kOpcProviderEntry);
    if (entry == nullptr) {
        return kClassNotRegistered;
    }
    KvComPtr<kv::hartio::OpcClassFactory> factory;
    const HRESULT hr = entry(progId.c_str(), "", &factory);
    if (FAILED(hr) || !factory) {
        return FAILED(hr) ? hr : kClassNotRegistered;
    }
    return factory->CreateServer(server);
}

void COrlentOpcServer::Stop() {
    // The browser came from the server, so it is released first.
    m_browser.Reset();
    // Detached so that the result of the final Release can be read here. That count is unsigned,
    // and the cast makes 0xFFFFFFFF read as -1.
    if (kv::hartio::OpcServer* server = m_server.Detach()) {
        // A server that fails to shut down reports a negative count from its final release.
        if (static_cast<std::int32_t>(server->Release()) < 0) {
            kv::platform::GetNotifier().MessageBox(
                kStopServerFailedText, kv::devframework::RegisteredApplication().productTitle,
                MB_OK);
        }
    }
    m_started = false;
}

HRESULT COrlentOpcServer::GetBrowseInterface() {
    if (!m_started || !m_server) {
        throw KvComError(kNoConnection, "no OPC server is started");
    }
    m_browser.Reset();
    const HRESULT hr = m_server->GetBrowser(&m_browser);
    // Success without a browser is turned into an error, so that Browse does not start a walk.
    return SUCCEEDED(hr) && !m_browser ? E_NOINTERFACE : hr;
}

void COrlentOpcServer::SetBrowseCallback(std::unique_ptr<CKvDelegateStringBase> callback) {
    m_browseCallback = std::move(callback);
}

void COrlentOpcServer::BrowseDevices(const std::string& itemId, bool positionFlag) {
    if (!m_browser) {
        return;
    }
    kv::hartio::OpcBrowser& browser = *m_browser.Get();
    // The recursive call passes false because its caller has already moved the browser to the
    // item.
    if (itemId.empty() || positionFlag) {
        if (browser.ChangeBrowsePosition(kv::hartio::kOpcBrowseTo, itemId) != S_OK) {
            return;
        }
    }
    // Collected in full before descending, since the recursion moves the one shared browser
    // position.
    const std::vector<std::string> children = ChildBranches(browser);
    // The last name is compared without regard to case: "Net/Unit/device" ends here, neither
    // reported nor descended into.
    if (strcasecmp(LastName(itemId).c_str(), kSkippedBranch) == 0) {
        return;
    }
    if (children.empty() && m_browseCallback) {
        m_browseCallback->Invoke(itemId.c_str());
    }
    for (const std::string& child : children) {
        // The stop flag is checked before each child, so a stop unwinds every level of the
        // recursion. Moves use full item ids, so no step back up is needed between siblings. A
        // failed move ends this level's loop.
        if (m_stopRequest.load() != 0 ||
            browser.ChangeBrowsePosition(kv::hartio::kOpcBrowseTo, child) != S_OK) {
            break;
        }
        BrowseDevices(child, false);
    }
}

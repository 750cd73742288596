/*
 * Tests the search for devices in an OPC address space and the HART connection built on it. A map
 * from item id to branch names stands for the plant; FakeBrowser walks it, FakeOpcServer hands the
 * browser out, and a factory gives that server to the code under test. Found paths come back
 * through callback objects, and the browser logs each position asked for, so a test can check both
 * the result and the route. The connection tests add a recording HART server and compare the calls
 * it received, in order.
 */
#include "connections/CHartSvrConnection.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ProcessServerScope.h"
#include "RecordingHartServer.h"
#include "connections/COrlentOpcServer.h"
#include "io/ProcessHartIO.h"
#include "kv/hartio/OpcBrowse.h"
#include "kv/hartio/OpcProvider.h"
#include "kv/platform/Clock.h"
#include "kv/platform/KvComError.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/TestClocks.h"

namespace kv::launcher {
namespace {

using kv::hartio::OpcBrowser;
using kv::hartio::OpcEnumString;
using kv::hartio::OpcServer;
using test::ProcessServerScope;
using test::RecordingHartServer;

// Item id -> short names of its branches; the root is "".
using AddressSpace = std::map<std::string, std::vector<std::string>>;

// Hands out one name per call and needs no request size. The end is told by S_FALSE together with
// a count of 0 and an empty name.
class FakeNames final : public KvRefCounted<OpcEnumString> {
public:
    explicit FakeNames(std::vector<std::string> names) : m_names(std::move(names)) {}
    HRESULT Next(std::string* name, std::uint32_t* fetched) override {
        if (m_next >= m_names.size()) {
            *fetched = 0;
            name->clear();
            return S_FALSE;
        }
        *name = m_names[m_next++];
        *fetched = 1;
        return S_OK;
    }

private:
    std::vector<std::string> m_names;
    std::size_t m_next = 0;
};

// A hierarchical address space whose positions are full item ids ("root/A/B").
class FakeBrowser final : public KvRefCounted<OpcBrowser> {
public:
    explicit FakeBrowser(AddressSpace space) : m_space(std::move(space)) {}

    HRESULT QueryOrganization(std::int32_t* organization) override {
        *organization = kv::hartio::kOpcNamespaceHierarchical;
        return S_OK;
    }
    // The expectations fix how the walk must ask: branches only, with no filter by name, type or
    // access rights. The lookup cannot miss, because m_position starts at the root and afterwards
    // takes only ids found in the map. The new enumerator's first reference belongs to the caller.
    HRESULT BrowseOPCItemIDs(std::int32_t filter, const std::string& text, VARTYPE type,
                             std::uint32_t rights, OpcEnumString** names) override {
        EXPECT_EQ(filter, kv::hartio::kOpcBrowseBranches);
        EXPECT_EQ(text, "");
        EXPECT_EQ(type, VT_EMPTY);
        EXPECT_EQ(rights, 0u);
        *names = new FakeNames(m_space.at(m_position));
        return S_OK;
    }
    HRESULT ChangeBrowsePosition(std::int32_t direction, const std::string& name) override {
        EXPECT_EQ(direction, kv::hartio::kOpcBrowseTo);
        // Logged before the check, so a refused position appears in the list too. On refusal the
        // current position stays as it was.
        moves.push_back(name);
        if (!m_space.contains(name)) {
            return E_INVALIDARG;
        }
        m_position = name;
        return S_OK;
    }
    // The id depends on the current position: "B" is "root/A/B" while the browser stands at
    // "root/A". Asked for after moving down, the same name would get an id under the wrong branch.
    HRESULT GetItemID(const std::string& name, std::string* itemId) override {
        *itemId = m_position.empty() ? name : m_position + "/" + name;
        return S_OK;
    }

    std::vector<std::string> moves;

private:
    AddressSpace m_space;
    std::string m_position;
};

class FakeOpcServer : public KvRefCounted<OpcServer> {
public:
    explicit FakeOpcServer(FakeBrowser* browser) : m_browser(browser) {}
    // Browsing needs no groups, so both group calls just report that they are not implemented.
    HRESULT AddGroup(const kv::hartio::OpcGroupDefinition&, std::uint32_t*,
                     kv::hartio::OpcGroup**) override {
        return E_NOTIMPL;
    }
    HRESULT RemoveGroup(std::uint32_t, bool) override { return E_NOTIMPL; }
    HRESULT GetBrowser(OpcBrowser** browser) override {
        if (m_browser == nullptr) {
            return E_NOINTERFACE;
        }
        // The caller gets a reference of its own to release, which leaves the fixture's reference
        // untouched.
        m_browser->AddRef();
        *browser = m_browser;
        return S_OK;
    }

private:
    // Not owned; the fixture's KvComPtr keeps the browser alive longer than the servers made in a
    // test body. Null means a server that offers no browsing.
    FakeBrowser* m_browser;
};

// The address space of the tests: devices at root/A/B and root/A/C/D, a "Device" branch with a
// branch of its own below it, which is never reported.
AddressSpace Plant() {
    // Each key is the full path that GetItemID builds, and leaves need an entry as well: without
    // one, ChangeBrowsePosition would refuse the branch.
    return {
        {"", {"root"}},
        {"root", {"A"}},
        {"root/A", {"B", "Device", "C"}},
        {"root/A/B", {}},
        {"root/A/Device", {"X"}},
        {"root/A/Device/X", {}},
        {"root/A/C", {"D"}},
        {"root/A/C/D", {}},
    };
}

// Collects the reported paths as copies. Given a server, it also asks that server to stop from
// inside the callback, which places the request in the middle of a running walk.
class Reports : public CKvDelegateStringBase {
public:
    explicit Reports(COrlentOpcServer* stopAfterFirst = nullptr) : m_stop(stopAfterFirst) {}
    void Invoke(const char* text) override {
        paths.emplace_back(text);
        if (m_stop != nullptr) {
            m_stop->SetStopRequest(1);
        }
    }
    std::vector<std::string> paths;

private:
    COrlentOpcServer* m_stop;
};

class OpcBrowseTest : public ::testing::Test {
protected:
    OpcBrowseTest() : m_browser(KvComPtr<FakeBrowser>::Adopt(new FakeBrowser(Plant()))) {}

    // The returned function captures the fixture, so it may be called only while the fixture
    // lives. It notes the program id asked for and passes the new server's first reference to the
    // caller.
    COrlentOpcServer::ServerFactory Factory(bool withBrowser = true) {
        return [this, withBrowser](const std::string& progId, OpcServer** server) {
            progIds.push_back(progId);
            *server = new FakeOpcServer(withBrowser ? m_browser.Get() : nullptr);
            return S_OK;
        };
    }

    KvComPtr<FakeBrowser> m_browser;
    std::vector<std::string> progIds;
};

TEST_F(OpcBrowseTest, ReportsEveryBranchWithoutSubBranchesAndSkipsDeviceBranches) {
    COrlentOpcServer server("Some.Server", Factory());
    auto reports = std::make_unique<Reports>();
    // The server takes ownership of the callback; this plain pointer serves to read the paths
    // while the server is still in scope.
    Reports* seen = reports.get();
    server.SetBrowseCallback(std::move(reports));
    ASSERT_EQ(server.Start(), S_OK);
    ASSERT_EQ(server.GetBrowseInterface(), S_OK);
    server.BrowseDevices("", true);
    EXPECT_EQ(seen->paths, (std::vector<std::string>{"root/A/B", "root/A/C/D"}));
    // The walk goes depth first. "root/A/Device" is entered but neither reported nor followed,
    // since "root/A/Device/X" does not appear among the moves.
    EXPECT_EQ(m_browser->moves, (std::vector<std::string>{"", "root", "root/A", "root/A/B",
                                                          "root/A/Device", "root/A/C",
                                                          "root/A/C/D"}));
    EXPECT_EQ(progIds, std::vector<std::string>{"Some.Server"});
}

// A server whose final release reports that it did not shut down.
class StubbornOpcServer final : public FakeOpcServer {
public:
    using FakeOpcServer::FakeOpcServer;
    std::uint32_t Release() override {
        // The base call may delete the object, so nothing of it is used afterwards and the result
        // is a constant.
        FakeOpcServer::Release();
        return 0xFFFFFFFFu;  // -1
    }
};

TEST_F(OpcBrowseTest, StopShowsStopServerFailedOnlyWhenTheServerDoesNotShutDown) {
    for (const bool stubborn : {false, true}) {
        SCOPED_TRACE(stubborn ? "stubborn server" : "server that shuts down");
        // Made anew in each pass, so a box from one kind of server is not counted for the other.
        kv::platform::ScriptedNotifier notifier;
        COrlentOpcServer server("Some.Server", [&](const std::string&, OpcServer** made) {
            *made = stubborn ? new StubbornOpcServer(m_browser.Get())
                             : new FakeOpcServer(m_browser.Get());
            return S_OK;
        });
        ASSERT_EQ(server.Start(), S_OK);
        server.Stop();
        // Holds for both kinds: a server that reports a failed shutdown is still let go.
        EXPECT_FALSE(server.IsStarted());
        if (stubborn) {
            ASSERT_EQ(notifier.Boxes().size(), 1u);
            EXPECT_EQ(notifier.Boxes()[0].text, "Stop Server Failed");
        } else {
            EXPECT_TRUE(notifier.Boxes().empty());
        }
    }
}

TEST_F(OpcBrowseTest, StopEndsTheWalkAfterTheCurrentChild) {
    COrlentOpcServer server("Some.Server", Factory());
    auto reports = std::make_unique<Reports>(&server);
    Reports* seen = reports.get();
    server.SetBrowseCallback(std::move(reports));
    server.Start();
    ASSERT_EQ(server.GetBrowseInterface(), S_OK);
    server.BrowseDevices("", true);
    EXPECT_EQ(seen->paths, std::vector<std::string>{"root/A/B"});
    // The request comes with the first report, so the remaining children of "root/A", which are
    // "Device" and "C", are never moved to.
    EXPECT_EQ(m_browser->moves.back(), "root/A/B");
}

TEST_F(OpcBrowseTest, APositionThatCannotBeReachedEndsThatCall) {
    COrlentOpcServer server("Some.Server", Factory());
    auto reports = std::make_unique<Reports>();
    Reports* seen = reports.get();
    server.SetBrowseCallback(std::move(reports));
    server.Start();
    ASSERT_EQ(server.GetBrowseInterface(), S_OK);
    // The fake browser refuses this position. The call returns without a report and without an
    // exception.
    server.BrowseDevices("root/missing", true);
    EXPECT_TRUE(seen->paths.empty());
}

TEST_F(OpcBrowseTest, BrowsingNeedsAStartedServerWithABrowser) {
    COrlentOpcServer notStarted("Some.Server", Factory());
    try {
        // Without a started server the failure is an exception, while a started server lacking a
        // browser gives a negative result code, as checked below. Callers have to handle both.
        notStarted.GetBrowseInterface();
        FAIL() << "a browse without a server must throw";
    } catch (const KvComError& e) {
        EXPECT_EQ(e.Error(), COrlentOpcServer::kNoConnection);
    }
    COrlentOpcServer noBrowser("Some.Server", Factory(false));
    noBrowser.Start();
    EXPECT_LT(noBrowser.GetBrowseInterface(), 0);
}

TEST_F(OpcBrowseTest, AServerThatCannotBeCreatedThrowsItsResult) {
    COrlentOpcServer server("Some.Server", [](const std::string&, OpcServer**) {
        // The literal lies above the range of the signed HRESULT, hence the cast. Start has to
        // pass this code on unchanged in the exception.
        return static_cast<HRESULT>(0x800401F3u);
    });
    try {
        server.Start();
        FAIL() << "a failed creation must throw";
    } catch (const KvComError& e) {
        EXPECT_EQ(e.Error(), static_cast<HRESULT>(0x800401F3u));
    }
    EXPECT_FALSE(server.IsStarted());
}

// ---- the HART-server connection


class ProgressTexts : public CKvDelegateStringBase {
public:
    // Writes into the test's own vector, so the texts can be read without a pointer to the
    // callback. The vector has to exist whenever the callback runs.
    explicit ProgressTexts(std::vector<std::string>& texts) : m_texts(texts) {}
    void Invoke(const char* text) override { m_texts.emplace_back(text); }

private:
    std::vector<std::string>& m_texts;
};

class HartSvrConnectionTest : public OpcBrowseTest {
protected:
    HartSvrConnectionTest() : m_scope(&m_server), m_clock(1000.0), m_clockScope(m_clock) {}

    // Each scope is declared after the object it is given, so it ends before that object is
    // destroyed.
    RecordingHartServer m_server;
    ProcessServerScope m_scope;
    kv::platform::FastTimeSource m_clock;
    kv::platform::ScopedTimeSource m_clockScope;
};

TEST_F(HartSvrConnectionTest, ForwardsToTheOtherServerForItsWholeLife) {
    {
        CHartSvrConnection connection(Factory());
        EXPECT_EQ(m_server.CallTexts(), std::vector<std::string>{"SetHARTServerMode(1)"});
    }
    // The connection was destroyed at the end of the inner block, and its destructor switches the
    // mode back.
    EXPECT_EQ(m_server.CallTexts().back(), "SetHARTServerMode(0)");
}

TEST_F(HartSvrConnectionTest, ADeviceThatDoesNotIdentifyShowsItsPathAndCountsAsFound) {
    CHartSvrConnection connection(Factory());
    std::vector<std::string> texts;
    connection.SetProgressCallback(std::make_unique<ProgressTexts>(texts));
    connection.DiscoverDevices();
    EXPECT_EQ(progIds, std::vector<std::string>{"HartServer.HartOpc"});
    EXPECT_EQ(texts, (std::vector<std::string>{"root/A/B", "root/A/B - could not connect",
                                               "root/A/C/D",
                                               "root/A/C/D - could not connect"}));
    // Two devices were tried and the value is 1, so it does not give the number of paths reported.
    EXPECT_EQ(connection.GetDeviceFound(), 1);
    const std::vector<std::string> calls = m_server.CallTexts();
    // Each device gets one connect and commands 0 and 13 once, and a failure on the first does not
    // keep the second from being tried. Mode 0 is absent because the connection still exists here.
    const std::vector<std::string> want{
        "SetHARTServerMode(1)", "ConnectByTag(\"root/A/B\")", "HartCmd(0)", "HartCmd(13)",
        "ConnectByTag(\"root/A/C/D\")", "HartCmd(0)", "HartCmd(13)"};
    EXPECT_EQ(calls, want) << "a status that is neither answered nor -13 is not tried again";
}

TEST_F(HartSvrConnectionTest, WithoutAProviderTheScanFailsWithTheCreationResult) {
    // Building a connection without a factory succeeds; the missing provider shows only when the
    // scan starts, and the device count then stays 0.
    CHartSvrConnection connection;
    try {
        connection.DiscoverDevices();
        FAIL() << "the scan must fail without an OPC provider";
    } catch (const KvComError& e) {
        EXPECT_EQ(e.Error(), COrlentOpcServer::kClassNotRegistered);
    }
    EXPECT_EQ(connection.GetDeviceFound(), 0);
}

TEST_F(HartSvrConnectionTest, ConnectByTagSelectsTheDeviceByItsPath) {
    CHartSvrConnection connection(Factory());
    connection.ConnectByTag("root/A/B");
    // Only the last call is compared, because the constructor has already sent its mode call.
    EXPECT_EQ(m_server.CallTexts().back(), "ConnectByTag(\"root/A/B\")");
}

}  // namespace
}  // namespace kv::launcher

// A stand-in OPC server for the tests: it does what its script says and records every call.
// Built as its own library so that the server object loads it by name, as it loads a real
// provider.

#include <sstream>

#include "FakeOpcScript.h"
#include "FakeParts.h"
#include "kv/hartio/OpcBrowse.h"
#include "kv/hartio/OpcProvider.h"

namespace kv::hartio::test {
namespace {

FakeOpcScript g_script;

// Takes no lock itself: the mutex is not recursive, and every method below already holds it while
// recording.
void Record(const std::string& line) {
    g_script.calls.push_back(line);  // mutex held by the caller
}

// Hands out its own list of names one per call. Changing the script after the browse does not
// alter an enumeration already under way.
class FakeNames final : public Counted<OpcEnumString> {
public:
    explicit FakeNames(std::vector<std::string> names)
        : Counted(g_script.liveObjects), m_names(std::move(names)) {}
    HRESULT Next(std::string* name, std::uint32_t* fetched) override {
        std::lock_guard guard(g_script.mutex);
        Record("Next");
        // At the end the result is S_FALSE, which is a success code, so a caller has to look at it
        // or at the count of 0. The name is left unwritten, and further calls give the same
        // answer.
        if (m_next >= m_names.size()) {
            *fetched = 0;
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

// Walks a tree of names held in the script. The position is a dotted path and belongs to this
// browser, so a new browser starts at the root, the empty path.
class FakeBrowser final : public Counted<OpcBrowser> {
public:
    FakeBrowser() : Counted(g_script.liveObjects) {}
    HRESULT QueryOrganization(std::int32_t* organization) override {
        std::lock_guard guard(g_script.mutex);
        Record("QueryOrganization");
        *organization = kOpcNamespaceHierarchical;
        return S_OK;
    }
    // The filter, data type and access rights are only recorded. The names returned depend on the
    // current position alone.
    HRESULT BrowseOPCItemIDs(std::int32_t browseFilter, const std::string& filter, VARTYPE dataType,
                             std::uint32_t accessRights, OpcEnumString** names) override {
        std::lock_guard guard(g_script.mutex);
        std::ostringstream line;
        line << "BrowseOPCItemIDs " << browseFilter << " '" << filter << "' " << dataType << " "
             << accessRights << " at '" << m_position << "'";
        Record(line.str());
        *names = new FakeNames(g_script.branches[m_position]);
        return S_OK;
    }
    // Going down from the root to A and then to B gives "A.B"; going up gives "A", then the root.
    // The names are not checked against the script, so a position without any branches can be
    // entered.
    HRESULT ChangeBrowsePosition(std::int32_t direction, const std::string& name) override {
        std::lock_guard guard(g_script.mutex);
        Record("ChangeBrowsePosition " + std::to_string(direction) + " " + name);
        if (direction == kOpcBrowseDown) {
            m_position = Join(name);
        } else if (direction == kOpcBrowseUp) {
            // A path without a dot is one level deep, so going up leads to the root; going up from
            // the root stays there.
            const auto dot = m_position.rfind('.');
            m_position = dot == std::string::npos ? "" : m_position.substr(0, dot);
        } else if (direction == kOpcBrowseTo) {
            // Here the name is a full path that replaces the position, and an empty one leads back
            // to the root.
            m_position = name;
        } else {
            // The position is unchanged, although the call has been recorded.
            return E_INVALIDARG;
        }
        return S_OK;
    }
    // Builds the id from the position and the name without moving: "B" at "A" gives "A.B".
    HRESULT GetItemID(const std::string& name, std::string* itemId) override {
        std::lock_guard guard(g_script.mutex);
        Record("GetItemID " + name);
        *itemId = Join(name);
        return S_OK;
    }

private:
    // At the root the name stands alone, which keeps a leading dot out of the path.
    std::string Join(const std::string& name) const {
        return m_position.empty() ? name : m_position + "." + name;
    }
    std::string m_position;
};

class FakeSyncIO final : public Counted<OpcSyncIO> {
public:
    FakeSyncIO() : Counted(g_script.liveObjects) {}
    // The value goes into the record and nowhere else, so a later Read does not return it. The
    // item's error and the call's own result are scripted separately, which allows a call that
    // succeeds with a failed item.
    HRESULT Write(std::uint32_t serverItem, const KvVariant& value, HRESULT* itemError) override {
        std::lock_guard guard(g_script.mutex);
        Record("Write " + std::to_string(serverItem) + " type " + std::to_string(value.Type()) +
               ":" + HexText(value));
        *itemError = g_script.writeItem;
        return g_script.write;
    }
    HRESULT Read(std::int32_t source, std::uint32_t serverItem, KvVariant* value,
                 HRESULT* itemError) override {
        std::lock_guard guard(g_script.mutex);
        Record("Read " + std::to_string(source) + " " + std::to_string(serverItem));
        // An unscripted read gives an empty byte array. A scripted value is used up even when the
        // result or the item error is a failure, so a test that expects a retry must queue one
        // value per call.
        if (g_script.readValues.empty()) {
            *value = KvVariant(std::vector<std::uint8_t>{});
        } else {
            *value = g_script.readValues.front();
            g_script.readValues.pop_front();
        }
        *itemError = g_script.readItem;
        return g_script.read;
    }
};

class FakeGroup final : public Counted<OpcGroup> {
public:
    FakeGroup() : Counted(g_script.liveObjects) {}
    // A new handle is given out even when the scripted results report a failure, so the handles
    // advance with each call.
    HRESULT AddItems(const OpcItemDefinition& item, std::uint32_t* serverItem,
                     HRESULT* itemError) override {
        std::lock_guard guard(g_script.mutex);
        std::ostringstream line;
        // std::hex stays in force for the rest of the stream, so the type has to come last; a
        // number added after it would also print in hex. Type 17 is recorded as 11, without a
        // prefix.
        line << "AddItems '" << item.accessPath << "' '" << item.itemId << "' active "
             << item.active << " client " << item.clientItem << " type " << std::hex
             << item.requestedDataType;
        Record(line.str());
        *serverItem = g_script.nextItemHandle++;
        *itemError = g_script.addItemsItem;
        return g_script.addItems;
    }
    // Only the call's own result can be scripted to fail; the item's error is S_OK in every case.
    HRESULT RemoveItems(std::uint32_t serverItem, HRESULT* itemError) override {
        std::lock_guard guard(g_script.mutex);
        Record("RemoveItems " + std::to_string(serverItem));
        *itemError = S_OK;
        return g_script.removeItems;
    }
    HRESULT GetSyncIO(OpcSyncIO** syncIO) override {
        std::lock_guard guard(g_script.mutex);
        Record("GetSyncIO");
        // A scripted failure returns before anything is created, leaving *syncIO unwritten and the
        // count of live objects as it was.
        if (FAILED(g_script.getSyncIO)) {
            return g_script.getSyncIO;
        }
        *syncIO = new FakeSyncIO();
        return S_OK;
    }
};

class FakeServer final : public Counted<OpcServer> {
public:
    FakeServer() : Counted(g_script.liveObjects) {}
    // Records the definition field by field; for the time bias it notes whether there is one, not
    // its value. On success the handle is the one in the script, so two groups share it unless the
    // test changes it in between.
    HRESULT AddGroup(const OpcGroupDefinition& group, std::uint32_t* serverGroup,
                     OpcGroup** itemMgt) override {
        std::lock_guard guard(g_script.mutex);
        std::ostringstream line;
        line << "AddGroup '" << group.name << "' active " << group.active << " rate "
             << group.requestedUpdateRateMs << " client " << group.clientGroup << " bias "
             << group.hasTimeBias << " deadband " << group.percentDeadband << " locale "
             << group.localeId;
        Record(line.str());
        if (FAILED(g_script.addGroup)) {
            return g_script.addGroup;
        }
        *serverGroup = g_script.groupHandle;
        *itemMgt = new FakeGroup();
        return S_OK;
    }
    // Records the request and does nothing to the group object, whose lifetime is left to its
    // references. The force flag prints as 1 or 0.
    HRESULT RemoveGroup(std::uint32_t serverGroup, bool force) override {
        std::lock_guard guard(g_script.mutex);
        Record("RemoveGroup " + std::to_string(serverGroup) + " force " + std::to_string(force));
        return S_OK;
    }
    HRESULT GetBrowser(OpcBrowser** browser) override {
        std::lock_guard guard(g_script.mutex);
        Record("GetBrowser");
        *browser = new FakeBrowser();
        return S_OK;
    }
};

// First object of the chain a client walks: the factory creates the server, the server its groups
// and browser, and a group its read and write interface.
class FakeFactory final : public Counted<OpcClassFactory> {
public:
    FakeFactory() : Counted(g_script.liveObjects) {}
    HRESULT CreateServer(OpcServer** server) override {
        std::lock_guard guard(g_script.mutex);
        Record("CreateServer");
        if (FAILED(g_script.createServer)) {
            return g_script.createServer;
        }
        *server = new FakeServer();
        return S_OK;
    }
};

}  // namespace
}  // namespace kv::hartio::test

using kv::hartio::test::g_script;

// Entry point looked up by its unmangled name. Both names are appended to a std::string, so
// neither may be null; the quotes make an empty computer name visible in the record.
extern "C" __attribute__((visibility("default"))) HRESULT KvOpcGetClassObject(
    const char* progId, const char* computerName, kv::hartio::OpcClassFactory** factory) {
    std::lock_guard guard(g_script.mutex);
    g_script.calls.push_back(std::string("GetClassObject ") + progId + " '" + computerName + "'");
    if (FAILED(g_script.getClassObject)) {
        return g_script.getClassObject;
    }
    *factory = new kv::hartio::test::FakeFactory();
    return S_OK;
}

// Gives the test the same script object that the fakes use. The library keeps ownership, and the
// pointer is valid only while the library stays loaded.
extern "C" __attribute__((visibility("default"))) kv::hartio::test::FakeOpcScript*
KvFakeOpcScript() {
    return &g_script;
}

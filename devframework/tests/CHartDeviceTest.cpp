/*
 * Runs the singleton CHartDevice through naming, finding, loading, registering and selecting
 * command maps, and through connecting to a recording server. Tests on maps use a device that has
 * a definition folder but no I/O link; tests on connecting take the linked device of the base
 * fixture. A load reads the file extension from KVSettings.ini, looks for the definition in the
 * Devices folder, registers the map under its name and, if asked, makes it current. Settings,
 * folder and singleton are shared state, so the extension and the definition must be in place
 * before the load that should find them.
 */
#include "device/CHartDevice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DeviceTestEnvironment.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/platform/KvComError.h"
#include "kv/platform/ProfileFile.h"

namespace kv::devframework::test {
namespace {

// A definition with one command; `extra` goes inside the root element.
std::string Definition(const std::string& extra = {}) {
    // The insertion point comes after the closing Commands tag, so callers pass a whole second
    // Variables or Commands section, not a single Variable or Command element.
    return R"(<?xml version="1.0"?>
<HART Title="t" Version="1">
  <Variables>
    <Variable Name="PV" DataType="H_FLOAT"/>
  </Variables>
  <Commands>
    <Command Name="Read PV" CmdNum="1" CmdFlags="HC_READ_COMMAND" AllowedModes="HC_ALLOWED_MODE_ALL">
      <ResponseParams><Param>PV</Param></ResponseParams>
    </Command>
  </Commands>
)" + extra +
           "</HART>\n";
}

class CHartDeviceTest : public DeviceTest {
protected:
    // Repeated calls within a test return the same singleton, so state set through one call is
    // seen by the next. Pointing the folder at the temporary directory keeps lookups away from the
    // default Devices folder.
    CHartDevice& Bare() {
        CHartDevice* device = CHartDevice::GetInstance(true);
        device->SetDefinitionFolder((m_folder.Path() / "Devices").string());
        return *device;
    }
    // The stream is a temporary, so the file is flushed and closed when the statement ends and the
    // device can read it at once. The Devices folder has to exist already, because a stream
    // creates no directories.
    void WriteDefinition(const std::string& fileName, const std::string& text) {
        std::ofstream(m_folder.Path() / "Devices" / fileName) << text;
    }
    std::string Extension() {
        return kv::platform::GetPrivateProfileString("CONFIG", "EXT", "<none>", "KVSettings.ini");
    }
};

// Passing false only looks the instance up, passing true creates it when there is none. The first
// check therefore needs a start without an instance left over from another test.
TEST_F(CHartDeviceTest, TheInstanceIsMadeOnFirstUseOnly) {
    EXPECT_EQ(CHartDevice::GetInstance(false), nullptr);
    CHartDevice* made = CHartDevice::GetInstance(true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(CHartDevice::GetInstance(false), made);
    EXPECT_EQ(CHartDevice::GetInstance(true), made);
    CHartDevice::DestroyInstance();
    EXPECT_EQ(CHartDevice::GetInstance(false), nullptr);
}

TEST_F(CHartDeviceTest, StartsWithAnEmptyCurrentMapAndTheProgramsDevicesFolder) {
    // Bare() would replace the definition folder, which is the very value checked below, so the
    // instance is taken directly.
    CHartDevice* device = CHartDevice::GetInstance(true);
    ASSERT_NE(device->GetCurrentCmdMap(), nullptr);
    // The current variable map is not a separate selection; it has to be the one that belongs to
    // the current command map.
    EXPECT_EQ(device->GetCurrentVariableMap(), device->GetCurrentCmdMap()->GetVariableMap());
    // Comparing only the last path element leaves the parent folder open. A trailing separator
    // would make filename() empty and fail the check.
    EXPECT_EQ(std::filesystem::path(device->GetDefinitionFolder()).filename(), "Devices");
    EXPECT_TRUE(device->GetShowErrors());
}

// One row of the naming rule: the three identity numbers, a definition file that may exist
// beforehand, and the expected map name.
struct NameCase {
    const char* name;
    std::uint8_t mfg;
    std::uint8_t type;
    std::uint8_t revision;
    const char* existingFile;  // null: none
    const char* mapName;
};

// The name is "Kv", then manufacturer and type as two lower-case hex digits each, then the
// revision in decimal with at least two digits: 0x65, 0xCD, 2 gives "Kv65cd02", and revision 100
// gives "100", not hex "64". Revision 0 adds no suffix. Type 0 replaces both hex pairs with
// "Universal". Revision 1 is the special case: it keeps its "01" only if that definition file
// exists.
const std::vector<NameCase> kNames = {
    {"Revision0", 0x65, 0xCD, 0, nullptr, "Kv65cd"},
    {"UniversalIgnoresTheManufacturer", 0x65, 0, 7, nullptr, "KvUniversal07"},
    {"UniversalRevision0", 0x65, 0, 0, nullptr, "KvUniversal"},
    {"Revision1FallsBackWithoutItsFile", 0x65, 0xCD, 1, nullptr, "Kv65cd"},
    {"Revision1KeptWithItsFile", 0x65, 0xCD, 1, "Kv65cd01.kvx", "Kv65cd01"},
    {"Revision2NeverFallsBack", 0x65, 0xCD, 2, nullptr, "Kv65cd02"},
    {"Revision100HasThreeDigits", 0x65, 0xCD, 100, nullptr, "Kv65cd100"},
    {"LowerCaseHexWithZeros", 0x0A, 0x0B, 0, nullptr, "Kv0a0b"},
};

class BuildCmdMapNameTest : public CHartDeviceTest,
                            public ::testing::WithParamInterface<NameCase> {};

TEST_P(BuildCmdMapNameTest, FollowsTheNamingRule) {
    const NameCase& c = GetParam();
    // The file must be there before the name is built, since the answer for revision 1 depends on
    // the disk. No EXT key is stored here, so the lookup uses the default .kvx extension.
    if (c.existingFile) {
        WriteDefinition(c.existingFile, Definition());
    }
    EXPECT_EQ(Bare().BuildCmdMapName(c.mfg, c.type, c.revision), c.mapName);
}

// The row's name becomes part of the test name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Names, BuildCmdMapNameTest, ::testing::ValuesIn(kNames),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CHartDeviceTest, TheExtensionComesFromTheBareSettingsFile) {
    WriteDefinition("Kv6011.xml", Definition());
    // The .xml file is already on disk, but without an EXT key the lookup does not try that
    // extension. The same question succeeds once the key is stored, so the setting is read again
    // for the second lookup.
    EXPECT_FALSE(Bare().CmdMapFileExists("Kv6011"));
    ASSERT_TRUE(kv::platform::WritePrivateProfileString("CONFIG", "EXT", ".xml", "KVSettings.ini"));
    EXPECT_TRUE(Bare().CmdMapFileExists("Kv6011"));
}

// A lookup falls back to the default extension without storing it. Only the settings file's
// absence shows this, as the returned answer is the same either way.
TEST_F(CHartDeviceTest, FileLookupNeverWritesTheExtension) {
    EXPECT_FALSE(Bare().CmdMapFileExists("Kv6011"));
    EXPECT_FALSE(std::filesystem::exists(SettingsFile()));
}

TEST_F(CHartDeviceTest, TheFirstLoadWritesTheDefaultExtensionBack) {
    // The key must be missing at the start, or the check at the end would pass without the load
    // having written it.
    ASSERT_EQ(Extension(), "<none>");
    // The missing file is a load failure; the key is written before it.
    EXPECT_NE(Bare().SelectCmdMap("Kv6011", true), 0);
    EXPECT_EQ(Extension(), ".kvx");
}

// Loads by identity instead of by name: 0x60, 0x11 and revision 0 lead to "Kv6011", which is the
// name the map is then found under.
TEST_F(CHartDeviceTest, LoadsAPlainDefinitionAndMakesItCurrent) {
    ASSERT_TRUE(kv::platform::WritePrivateProfileString("CONFIG", "EXT", ".xml", "KVSettings.ini"));
    WriteDefinition("Kv6011.xml", Definition());
    // The working directory belongs to the whole process, so a load that changed it has to put it
    // back.
    const auto folderBefore = std::filesystem::current_path();
    CHartDevice& device = Bare();
    ASSERT_EQ(device.LoadCmdMapFor(0x60, 0x11, 0, true), 0);
    CHartCmdMap* map = device.GetCmdMap("Kv6011", false);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(device.GetCurrentCmdMap(), map);
    EXPECT_EQ(device.GetCurrentVariableMap(), map->GetVariableMap());
    EXPECT_NE(map->GetVariableMap()->FindVariableByName("PV", false), nullptr);
    EXPECT_EQ(std::filesystem::current_path(), folderBefore);
    // Exactly one line is expected; a second one would mean that the map was registered twice.
    EXPECT_EQ(LogLinesWith("INFO: AddCmdMap() \"Kv6011\""), 1);
}

TEST_F(CHartDeviceTest, SelectingALoadedMapTouchesNoFile) {
    ASSERT_TRUE(kv::platform::WritePrivateProfileString("CONFIG", "EXT", ".xml", "KVSettings.ini"));
    WriteDefinition("Kv6011.xml", Definition());
    CHartDevice& device = Bare();
    // With false the map is loaded and registered but the current map stays as it was.
    ASSERT_EQ(device.SelectCmdMap("Kv6011", false), 0);
    CHartCmdMap* loaded = device.GetCmdMap("Kv6011", false);
    CHartCmdMap* before = device.GetCurrentCmdMap();
    EXPECT_NE(before, loaded);

    // Neither the settings nor the definition file is read again.
    std::filesystem::remove(SettingsFile());
    std::filesystem::remove(m_folder.Path() / "Devices" / "Kv6011.xml");
    // With the definition gone, a result of 0 can only come from the map registered earlier.
    EXPECT_EQ(device.SelectCmdMap("Kv6011", false), 0);
    EXPECT_EQ(device.GetCurrentCmdMap(), before);
    EXPECT_EQ(device.SelectCmdMap("Kv6011", true), 0);
    EXPECT_EQ(device.GetCurrentCmdMap(), loaded);
    // A real load would have written the extension back and so created this file again.
    EXPECT_FALSE(std::filesystem::exists(SettingsFile()));
}

TEST_F(CHartDeviceTest, MissingVariablesAreCreatedAndDefinedOnesKept) {
    ASSERT_TRUE(kv::platform::WritePrivateProfileString("CONFIG", "EXT", ".xml", "KVSettings.ini"));
    // Only HartCmdStatus is defined by the file, with texts of its own, so it is the one that must
    // not be overwritten or warned about. The other four have to be created by the load.
    WriteDefinition("Kv6011.xml", Definition(R"(<Variables>
    <Variable Name="HartCmdStatus" DataType="H_UINT" DisplayName="Own" Description="From the file"/>
  </Variables>
)"));
    CHartDevice& device = Bare();
    ASSERT_EQ(device.SelectCmdMap("Kv6011", true), 0);
    CHartVariableMap* variables = device.GetCurrentVariableMap();
    struct Expect {
        const char* name;
        std::int32_t type;
        const char* displayName;
        const char* description;
        const char* format;  // null: the type's own
    };
    // DeviceStatus is the one created variable whose display name differs from its name and which
    // gets a two-digit hex format.
    const Expect expected[] = {
        {"SubCmdNumEx", H_UINT, "SubCmdNumEx", "Extended SubCmdNum", nullptr},
        {"SubCmdNum", H_UCHAR, "SubCmdNum", "Set to the value of this sub command number", nullptr},
        {"DeviceStatus", H_UCHAR, "Device Status",
         "Contains the device status in the response to last HART command sent.", "%02X"},
        {"HartCmdStatus", H_UINT, "Own", "From the file", nullptr},
        {"SubCmdPacketLength", H_UCHAR, "SubCmdPacketLength", "", nullptr},
    };
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.name);
        // With false a missing variable gives null, so the ASSERT below can report it under the
        // traced name instead of an exception ending the loop.
        CKvHartVariable* variable = variables->FindVariableByName(e.name, false);
        ASSERT_NE(variable, nullptr);
        EXPECT_EQ(variable->GetHartType(), e.type);
        EXPECT_STREQ(variable->GetDisplayName(), e.displayName);
        EXPECT_STREQ(variable->GetDescription(), e.description);
        if (e.format) {
            EXPECT_EQ(variable->GetAsStringFormat(), e.format);
        } else {
            // The default format itself is not pinned down; it only must not be the hex one meant
            // for DeviceStatus.
            EXPECT_NE(variable->GetAsStringFormat(), "%02X");
        }
        // One warning is expected for each created variable and none for HartCmdStatus, which came
        // from the file.
        EXPECT_EQ(LogLinesWith(std::string("WARN: Variable ") + e.name +
                               " was not defined in xml.  Creating it programmatically."),
                  std::string(e.name) == "HartCmdStatus" ? 0 : 1);
    }
}

// SubCmdNum and DeviceStatus appear as parameters but in no Variables section. The load succeeds
// only if these variables exist before parameter names are resolved; a name outside the guaranteed
// set makes it fail, as the UnknownVariableInACommand case shows.
TEST_F(CHartDeviceTest, CommandsMayNameTheGuaranteedVariablesTheFileLacks) {
    ASSERT_TRUE(kv::platform::WritePrivateProfileString("CONFIG", "EXT", ".xml", "KVSettings.ini"));
    WriteDefinition("Kv6011.xml",
                    Definition(R"(<Commands>
    <Command Name="Status" CmdNum="2" CmdFlags="HC_READ_COMMAND" AllowedModes="HC_ALLOWED_MODE_ALL">
      <RequestParams><Param>SubCmdNum</Param></RequestParams>
      <ResponseParams><Param>DeviceStatus</Param></ResponseParams>
    </Command>
  </Commands>
)"));
    EXPECT_EQ(Bare().SelectCmdMap("Kv6011", true), 0);
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

// A code of 0 means that the exact result is left open and only has to be non-zero.
struct LoadFailureCase {
    const char* name;
    const char* file;  // null: no file at all
    const char* textStart;
    int code;
};

// The start of the message tells the stage of the failure. Text that does not parse and a wrong
// root element fail while loading; a command naming an unknown variable is well-formed XML and
// fails only after loading.
const std::vector<LoadFailureCase> kLoadFailures = {
    {"NotXml", "<HART><Variables>", "Failure occurred loading ", 0},
    {"WrongRoot", "<?xml version=\"1.0\"?><DEVICE/>", "Failure occurred loading ", 10102},
    {"UnknownVariableInACommand",
     R"(<HART><Commands><Command Name="c" CmdNum="1" CmdFlags="HC_READ_COMMAND" AllowedModes="HC_ALLOWED_MODE_ALL"><ResponseParams><Param>Nowhere</Param></ResponseParams></Command></Commands></HART>)",
     "Failure occurred after loading ", 0},
};

class LoadFailureTest : public CHartDeviceTest,
                        public ::testing::WithParamInterface<LoadFailureCase> {};

TEST_P(LoadFailureTest, ReturnsTheCodeShowsOneBoxAndChangesNothing) {
    const LoadFailureCase& c = GetParam();
    ASSERT_TRUE(kv::platform::WritePrivateProfileString("CONFIG", "EXT", ".xml", "KVSettings.ini"));
    WriteDefinition("Kv6011.xml", c.file);
    CHartDevice& device = Bare();
    // Both snapshots are taken before the load, so that the checks below can show that a failure
    // leaves the current map and the working directory alone.
    CHartCmdMap* before = device.GetCurrentCmdMap();
    const auto folderBefore = std::filesystem::current_path();
    const int result = device.SelectCmdMap("Kv6011", true);
    EXPECT_NE(result, 0);
    if (c.code != 0) {
        EXPECT_EQ(result, c.code);
    }
    EXPECT_EQ(device.GetCurrentCmdMap(), before);
    // A failed map must not stay registered, or a later select would find it by name and report
    // success.
    EXPECT_EQ(device.GetCmdMap("Kv6011", false), nullptr);
    EXPECT_EQ(std::filesystem::current_path(), folderBefore);
    const auto boxes = m_notifier.Boxes();
    // This has to be an ASSERT, because the next lines index the first box.
    ASSERT_EQ(boxes.size(), 1u);
    // rfind with position 0 can match only at the very start, so this is a prefix test.
    EXPECT_EQ(boxes[0].text.rfind(c.textStart, 0), 0u) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("Kv6011.xml"), std::string::npos) << boxes[0].text;
    EXPECT_EQ(boxes[0].caption, kProductTitle);
    EXPECT_EQ(boxes[0].type, MB_OK);
    EXPECT_EQ(LogLinesWith(std::string("ERROR: ") + c.textStart), 1) << LogText();
}

INSTANTIATE_TEST_SUITE_P(Files, LoadFailureTest, ::testing::ValuesIn(kLoadFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// Turning errors off silences only the message box. The failure code is still returned and the log
// still gets its line.
TEST_F(CHartDeviceTest, ALoadFailureShowsNoBoxWhenTheDeviceShowsNoErrors) {
    CHartDevice& device = Bare();
    device.SetShowErrors(false);
    EXPECT_NE(device.SelectCmdMap("KvNothing", true), 0);
    EXPECT_TRUE(m_notifier.Boxes().empty());
    EXPECT_EQ(LogLinesWith("ERROR: Failure occurred loading "), 1) << LogText();
}

TEST_F(CHartDeviceTest, AnUnknownMapIsNullOrThrows10010) {
    CHartDevice& device = Bare();
    EXPECT_EQ(device.GetCmdMap("KvNothing", false), nullptr);
    // The variant without an exception leaves no trace in the log, so callers can use it to probe
    // for a map.
    EXPECT_EQ(LogText().find("KvNothing"), std::string::npos);
    try {
        device.GetCmdMap("KvNothing", true);
        FAIL() << "no exception";
    } catch (const CKvHartException& error) {
        EXPECT_EQ(error.GetErrorCode(), 10010);
        EXPECT_EQ(error.GetErrorMessage(), "Could not find the command map for \"KvNothing\"");
    }
    // The count is one although two lookups failed, because only the throwing one logs.
    EXPECT_EQ(LogLinesWith("ERROR: Could not find the command map for \"KvNothing\""), 1);
}

TEST_F(CHartDeviceTest, ARegisteredNameTakesTheNewMapAndTheOldOneStaysUsable) {
    CHartDevice& device = Bare();
    // Both maps are passed on as raw pointers, and the test never deletes them.
    auto* first = new CHartCmdMap();
    device.AddCmdMap("KvTwice", first);
    // No definition file exists under this name; the select works because the map is already
    // registered.
    ASSERT_EQ(device.SelectCmdMap("KvTwice", true), 0);
    auto* second = new CHartCmdMap();
    device.AddCmdMap("KvTwice", second);
    EXPECT_EQ(device.GetCmdMap("KvTwice", false), second);
    // The replaced map is still the current one and still alive.
    EXPECT_EQ(device.GetCurrentCmdMap(), first);
    EXPECT_EQ(device.GetCurrentVariableMap(), first->GetVariableMap());
    // Looking something up in the replaced map's variables really uses the object, beyond
    // comparing its address.
    EXPECT_EQ(first->GetVariableMap()->FindVariableByName("x", false), nullptr);
}

// ---- connect and identity

TEST_F(CHartDeviceTest, ConnectWithoutErrorLogsNothingWhateverTheStatus) {
    CHartDevice& device = Device();
    m_server->connectStatus = 0x40;
    // Starting at -1 proves that the 0 expected below was written by the call.
    std::int16_t error = -1;
    std::int16_t status = 0;
    EXPECT_EQ(device.Connect(&error, &status, true), S_OK);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(status, 0x40);
    EXPECT_EQ(LogText().find("Failed to connect"), std::string::npos);
}

TEST_F(CHartDeviceTest, AFailedConnectIsLoggedAndThrownWhenAsked) {
    CHartDevice& device = Device();
    m_server->connectError = -3;
    // As a signed 16-bit word 0x8000 is -32768, which is how the status appears in the log and in
    // the message.
    m_server->connectStatus = static_cast<std::int16_t>(0x8000);
    std::int16_t error = 0;
    std::int16_t status = 0;
    // The call itself still returns S_OK; the failure shows only in the error word and the log.
    EXPECT_EQ(device.Connect(&error, &status, false), S_OK);
    EXPECT_EQ(error, -3);
    EXPECT_EQ(LogLinesWith("ERROR: Failed to connect to the device:"), 1) << LogText();
    EXPECT_NE(LogText().find("Error=-3, Status=-32768.  KvHartComm Error = -3"), std::string::npos)
        << LogText();
    try {
        device.Connect(&error, &status, true);
        FAIL() << "no exception";
    } catch (const CKvHartException& failure) {
        EXPECT_EQ(failure.GetErrorCode(), 10022);
        EXPECT_EQ(failure.GetErrorMessage(),
                  "Failed to connect to the device:\nError=-3, Status=-32768");
        // The exception's status carries the error word, and its response word carries the status
        // as 0x8000, without sign extension.
        EXPECT_EQ(failure.GetStatus(), -3);
        EXPECT_EQ(failure.GetRspWord(), 0x8000);
    }
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

TEST_F(CHartDeviceTest, TheIdentityOfTheLastConnectFillsTheVariables) {
    CHartDevice& device = Device();
    // These variables must exist before the update, because a missing one makes it throw.
    for (const char* name :
         {"MfgID", "DeviceType", "Preambles", "CmdRev", "TxRev", "SWRev", "HWRev", "Flags"}) {
        AddVariable(*device.GetCurrentCmdMap(), name, H_UCHAR);
    }
    AddVariable(*device.GetCurrentCmdMap(), "DeviceID", H_UINT3);
    // Byte 1 is the manufacturer, byte 2 the type, bytes 3 to 8 follow the order of the expected
    // table, and the last three form the device id, high byte first: 80 00 01 gives 0x800001.
    m_server->identity = {254, 0x60, 0x11, 5, 7, 3, 2, 0x09, 0x40, 0x80, 0x00, 0x01};
    std::int16_t error = 0;
    std::int16_t status = 0;
    ASSERT_EQ(device.Connect(&error, &status, true), S_OK);
    EXPECT_EQ(device.GetManufacturerId(), 0x60);
    EXPECT_EQ(device.GetDeviceType(), 0x11);
    device.UpdateIdentityVariables();
    const std::pair<const char*, std::uint32_t> expected[] = {
        {"MfgID", 0x60}, {"DeviceType", 0x11}, {"Preambles", 5}, {"CmdRev", 7},
        {"TxRev", 3},    {"SWRev", 2},         {"HWRev", 9},     {"Flags", 0x40},
    };
    for (const auto& [name, value] : expected) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Variable(name)->Value(std::uint8_t{}), value);
        EXPECT_TRUE(Variable(name)->IsInitialized());
    }
    EXPECT_EQ(Variable("DeviceID")->Value(std::uint32_t{}), 0x800001u);
    EXPECT_TRUE(Variable("DeviceID")->IsInitialized());
}

// The update is not undone on failure: MfgID is written first and keeps its new value when the
// next variable turns out to be missing.
TEST_F(CHartDeviceTest, AMissingIdentityVariableThrowsAfterTheOnesBeforeIt) {
    CHartDevice& device = Device();
    AddVariable(*device.GetCurrentCmdMap(), "MfgID", H_UCHAR);
    m_server->identity = {254, 0x60, 0x11};
    std::int16_t error = 0;
    std::int16_t status = 0;
    device.Connect(&error, &status, true);
    EXPECT_THROW(device.UpdateIdentityVariables(), CKvHartException);
    EXPECT_EQ(Variable("MfgID")->Value(std::uint8_t{}), 0x60);
}

TEST_F(CHartDeviceTest, ConnectWithoutOutputWordsStillConnects) {
    CHartDevice& device = Device();
    m_server->identity = {254, 0x60, 0x11};
    // The link itself refuses null outputs with E_POINTER, so the device has to pass it words of
    // its own.
    EXPECT_EQ(device.Connect(nullptr, nullptr, false), S_OK);
    EXPECT_EQ(device.GetDeviceType(), 0x11);
}

TEST_F(CHartDeviceTest, NullNamesAndMapsAreRefused) {
    CHartDevice& device = Bare();
    // A null name or a null map is ignored without an exception, and nothing gets registered under
    // "KvNull".
    device.AddCmdMap(nullptr, nullptr);
    device.AddCmdMap("KvNull", nullptr);
    EXPECT_EQ(device.GetCmdMap("KvNull", false), nullptr);
    EXPECT_EQ(device.GetCmdMap(nullptr, false), nullptr);
    EXPECT_NE(device.SelectCmdMap(nullptr, true), 0);
}

// Bare() sets no link, and calls that need one must end in a KvComError instead of following a
// null pointer.
TEST_F(CHartDeviceTest, WithoutALinkTheTransportCallsFailClearly) {
    CHartDevice& device = Bare();
    std::int16_t error = 0;
    std::int16_t status = 0;
    EXPECT_THROW(device.Connect(&error, &status, false), KvComError);
    EXPECT_THROW(device.SetOffline(true), KvComError);
    EXPECT_THROW(device.GetManufacturerId(), KvComError);
}

TEST_F(CHartDeviceTest, SetOfflineReachesTheLink) {
    CHartDevice& device = Device();
    device.SetOffline(true);
    EXPECT_TRUE(device.GetIoLink()->IsOffline());
    device.SetOffline(false);
    EXPECT_FALSE(device.GetIoLink()->IsOffline());
}

TEST_F(CHartDeviceTest, TheServerScopeReleasesTheDeviceBeforeTheServer) {
    // Adopt takes over the reference that comes with new, so the count starts at one.
    KvComPtr<RecordingHartIO> server = KvComPtr<RecordingHartIO>::Adopt(new RecordingHartIO());
    {
        HartServerScope scope(server.Get());
        EXPECT_EQ(ProcessHartIO().Get(), server.Get());
        // Creates the device inside the scope, so that leaving the scope has something to release.
        Device();
    }
    EXPECT_EQ(CHartDevice::GetInstance(false), nullptr);
    EXPECT_FALSE(ProcessHartIO());
    // Only this test's reference is left.
    EXPECT_EQ(server->AddRef(), 2u);
    server->Release();
}

}  // namespace
}  // namespace kv::devframework::test

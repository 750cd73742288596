// The server object in OPC mode against the stand-in OPC server: the start with its group, the
// device item, the write/read exchange with every failure, the browser and the release.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "BindingReset.h"
#include "CaseNames.h"
#include "FakeProviders.h"
#include "HexBytes.h"
#include "kv/hartio/OpcBrowse.h"
#include "kv/hartio/OpcProvider.h"
#include "kv/hartio/SecretRequests.h"
#include "kv/platform/KvVariant.h"
#include "opc/OpcTransport.h"
#include "server/CKVHartIO.h"

namespace kv::hartio::test {
namespace opc_transport_test {


using std::chrono::milliseconds;

constexpr char kItem[] = "Plant.Loop1.TT101";
// Handle that the fake OPC server gives to the first item added in a test. It also serves as the
// device key: the offline manager is asked for it after failed exchanges, and a second selection
// moves the key to 501.
constexpr std::uint32_t kFirstItemHandle = 500;
const std::string kGroupLine =
    "AddGroup 'AnyGroup' active 0 rate 1500 client 1 bias 0 deadband 0 locale 0";
// The data type is written in hex here: 2011 is VT_ARRAY | VT_UI1 (0x2000 + 0x11), a byte array.
// The write lines further down give the same type in decimal, 8209.
const std::string kItemLine = "AddItems '' 'Plant.Loop1.TT101' active 0 client 2 type 2011";

// The exchange carries byte arrays inside variants, so scripted replies are written as hex text
// and wrapped here. An empty text gives an array without elements, not an empty variant.
KvVariant Bytes(std::string_view hex) {
    return KvVariant(Hex(hex));
}

// Fixture for the OPC tests. The server object talks to a fake provider library whose script
// decides what fails and records the calls it receives, so a test can check both the result and
// the exact traffic. Calls that may wait go through Run, because time here is the fake clock's;
// plain status queries are called directly.
class OpcModeTest : public FakeClockServerTest {
protected:
    void SetUp() override {
        FakeClockServerTest::SetUp();
        m_script.Reset();
        // The provider must be named before SetOPCMode, which is where it gets loaded. The base
        // SetUp has to run first, since m_server is used here.
        m_server->Opc().SetProviderName(KV_FAKE_OPC_PATH);
    }

    HRESULT SetOpcMode(const std::string& computer = "") {
        return Run([&] { return m_server->SetOPCMode(computer); });
    }
    HRESULT SetDevice(const std::string& item = kItem) {
        return Run([&] { return m_server->OPCSetDevice(item); });
    }
    // Opening is only requested by the first call; the browser becomes ready later, so the flag is
    // polled. The function returns void because ASSERT macros need that, and a failed ASSERT
    // leaves this helper, not the calling test.
    void OpenBrowser() {
        ASSERT_EQ(m_server->OpenOPCBrowser(), S_OK);
        const std::int32_t open = Run([&] {
            std::int32_t flag = 0;
            // The loop ends on a set flag or on a query that does not give S_OK. In the second
            // case the flag is still handed back, and the check below fails unless it is 1.
            while (m_server->OPCBrowserInitialized(&flag) == S_OK && flag == 0) {
                kv::platform::Sleep(10);
            }
            return flag;
        });
        ASSERT_EQ(open, 1);
    }
    void StartWithDevice() {
        ASSERT_EQ(SetOpcMode(), S_OK);
        ASSERT_EQ(SetDevice(), S_OK);
    }
    struct Sent {
        std::int16_t numberBytes = 0;
        std::int16_t error = 0;
        std::int16_t status = 0;
    };
    // Builds, fills and sends one command within a single Run. The HRESULTs are dropped on
    // purpose: tests judge the outcome by the error and status words.
    Sent Send(std::uint8_t command, std::vector<std::uint8_t> data = {}) {
        return Run([&] {
            Sent out;
            (void)m_server->BuildCommand(command);
            // Data bytes go in after BuildCommand and before sending. Send(3, {0x05}), for
            // instance, reaches the OPC server as 03 01 05: command, count, data.
            for (std::uint8_t b : data) {
                (void)m_server->AddChar(b);
            }
            (void)m_server->SendCommand(&out.numberBytes, &out.error, &out.status);
            return out;
        });
    }
    // Counts recorded calls by their beginning, so "AddItems" matches whatever the item name,
    // while "RemoveItems 500" matches one handle.
    std::size_t Count(std::string_view head) { return CountStarting(m_script.Calls(), head); }

    // Must stay declared ahead of m_script: members are initialized in declaration order, and the
    // initializer of m_script passes this library to LoadScript.
    kv::platform::DynamicLibrary m_library;
    FakeOpcScript& m_script =
        LoadScript<FakeOpcScript>(m_library, KV_FAKE_OPC_PATH, kFakeOpcScriptEntry);
};

struct ComputerCase {
    const char* name;
    std::string computer;
};

class OpcStartTest : public OpcModeTest, public ::testing::WithParamInterface<ComputerCase> {};

TEST_P(OpcStartTest, CreatesTheOneServerWithItsInactiveGroup) {
    const ComputerCase& c = GetParam();
    ASSERT_EQ(SetOpcMode(c.computer), S_OK);
    // The whole call list is compared, so an extra call, a second server or a different order
    // fails the test. For the second case the first line ends in 'PLANT-7'; for the local computer
    // the quotes are empty.
    const std::vector<std::string> expected = {
        "GetClassObject AMS.OPCServer.1 '" + c.computer + "'", "CreateServer", kGroupLine};
    EXPECT_EQ(m_script.Calls(), expected);
    std::int32_t initialized = 0;
    ASSERT_EQ(m_server->OPCServerInitialized(&initialized), S_OK);
    EXPECT_EQ(initialized, 1);
    EXPECT_TRUE(m_log.HasStart("Wait for server init "));
    EXPECT_TRUE(m_log.HasStart("Calling ThreadSetOPCMode succeeded.\r\n"));
    EXPECT_TRUE(m_log.HasStart("Found for server init "));
    EXPECT_TRUE(BoxTexts().empty());
}

INSTANTIATE_TEST_SUITE_P(Opc, OpcStartTest,
                         ::testing::Values(ComputerCase{"ThisComputer", ""},
                                           ComputerCase{"NamedComputer", "PLANT-7"}),
                         CaseName);

// One way for the start to fail. A case names either another provider library or a result field of
// the script; with provider left at nullptr, failing must be set, because the test then writes
// through it. The log line is matched as a beginning, the boxes exactly.
struct StartFailure {
    const char* name;
    const char* provider;  // the fake when nullptr
    HRESULT FakeOpcScript::*failing;
    std::uintptr_t window;
    std::string logLine;
    std::vector<std::string> boxes;
};

// A library that cannot be loaded and one without the OPC entry both end in 80040154 (class not
// registered); scripted refusals carry E_FAIL, 80004005. Window 0 suppresses the box but not the
// log line. A server that cannot be created is logged without a box even when a window is set.
const std::vector<StartFailure> kStartFailures = {
    {"NoProvider",
     kOpcDefaultProvider,
     nullptr,
     7,
     "Start OPC -- CoGetClassObject Failed. Err = 80040154 Server = PLANT-7\r\n",
     {"Start Server Failed"}},
    {"NoProviderNoWindow",
     kOpcDefaultProvider,
     nullptr,
     0,
     "Start OPC -- CoGetClassObject Failed. Err = 80040154 Server = PLANT-7\r\n",
     {}},
    {"ProviderWithoutEntry",
     KV_FAKE_HARTSERVER_PATH,
     nullptr,
     7,
     "Start OPC -- CoGetClassObject Failed. Err = 80040154 Server = PLANT-7\r\n",
     {"Start Server Failed"}},
    {"ClassFactoryRefused",
     nullptr,
     &FakeOpcScript::getClassObject,
     7,
     "Start OPC -- CoGetClassObject Failed. Err = 80004005 Server = PLANT-7\r\n",
     {"Start Server Failed"}},
    {"ServerNotCreated",
     nullptr,
     &FakeOpcScript::createServer,
     7,
     "Start OPC -- CreateInstance Failed. Err = 80004005\r\n",
     {}},
    {"GroupRefused",
     nullptr,
     &FakeOpcScript::addGroup,
     7,
     "Start OPC -- AddGroup Failed. Err = 80004005\r\n",
     {"Create Group Failed"}},
};

class OpcStartFailureTest : public OpcModeTest,
                            public ::testing::WithParamInterface<StartFailure> {};

TEST_P(OpcStartFailureTest, ReportsOnceAndTimesOutAfter10s) {
    const StartFailure& c = GetParam();
    if (c.provider != nullptr) {
        m_server->Opc().SetProviderName(c.provider);
    } else {
        // The script's mutex is held while a field changes, because the server may use the script
        // from another thread.
        std::lock_guard guard(m_script.mutex);
        // Member access binds tighter than .*, so this reads as m_script.*(c.failing): the field
        // chosen by the case is set to E_FAIL.
        m_script.*c.failing = E_FAIL;
    }
    m_server->SetMessageWindow(c.window, 0);
    const auto start = m_clock.Now();
    ASSERT_EQ(SetOpcMode("PLANT-7"), S_FALSE);
    // The caller is held for the full wait even though the failure is known early. The comparison
    // is "at least" because the clock moves in steps and may pass the 10 s mark.
    EXPECT_GE(m_clock.Now() - start, milliseconds{10000});
    EXPECT_TRUE(m_log.HasStart(c.logLine));
    EXPECT_TRUE(m_log.HasStart("Timeout server init "));
    EXPECT_EQ(BoxTexts(), c.boxes);
    for (const auto& box : m_notifier.Boxes()) {
        EXPECT_EQ(box.caption, "Error");
        EXPECT_EQ(box.type, MB_OK);
        EXPECT_EQ(box.owner, c.window);
    }
    // Starts at -1 so that the 0 expected below must have been written by the query.
    std::int32_t initialized = -1;
    ASSERT_EQ(m_server->OPCServerInitialized(&initialized), S_OK);
    EXPECT_EQ(initialized, 0);
    // The start is not tried again until the program asks.
    EXPECT_LE(Count("GetClassObject"), 1u);
    // What was created before the failing step has to be released as well: in GroupRefused the
    // server object already exists when AddGroup fails.
    EXPECT_EQ(m_script.LiveObjects(), 0);
}

INSTANTIATE_TEST_SUITE_P(Opc, OpcStartFailureTest, ::testing::ValuesIn(kStartFailures), CaseName);

TEST_F(OpcModeTest, SelectsTheDeviceItem) {
    ASSERT_EQ(SetOpcMode(), S_OK);
    ASSERT_EQ(SetDevice(), S_OK);
    const auto calls = m_script.Calls();
    // Three calls come from the start (class object, server, group), so the device adds exactly
    // two, at index 3 and 4.
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[3], kItemLine);
    EXPECT_EQ(calls[4], "GetSyncIO");
    std::int32_t initialized = 0;
    ASSERT_EQ(m_server->OPCDeviceInitialized(&initialized), S_OK);
    EXPECT_EQ(initialized, 1);
    EXPECT_TRUE(m_log.HasStart("Wait for device init "));
    EXPECT_TRUE(m_log.HasStart("calling ThreadOPCSetDevice  Succeeded\r\n"));
    EXPECT_TRUE(m_log.HasStart("found device init "));
}

// A failed removal of the old item is logged and shown, yet it does not stop the new selection:
// SetDevice still gives S_OK and the device key moves on to the new item.
TEST_F(OpcModeTest, SelectingAgainRemovesTheOldItem) {
    StartWithDevice();
    {
        std::lock_guard guard(m_script.mutex);
        m_script.removeItems = E_FAIL;
    }
    m_server->SetMessageWindow(kWindow, 0);
    ASSERT_EQ(SetDevice("Plant.Loop2.FT202"), S_OK);
    EXPECT_EQ(Count("RemoveItems 500"), 1u);
    EXPECT_TRUE(m_log.HasStart("OPC removeItems Failed. Err =  80004005\r\n"));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Failed to remove item "});
    // The second item added gets handle 500 + 1 = 501. A key still at 500 would mean that the old
    // item stayed selected.
    EXPECT_EQ(m_server->Opc().DeviceKey(), kFirstItemHandle + 1);
}

struct DeviceFailure {
    const char* name;
    HRESULT FakeOpcScript::*failing;
    std::string logLine;
    std::string box;
};

// AddItems can fail as a whole call or through the result of the single item; the box is the same
// and the log line tells them apart. In the third case the item is added, but the interface needed
// for reading and writing is refused.
const std::vector<DeviceFailure> kDeviceFailures = {
    {"AddItemsCall", &FakeOpcScript::addItems, "OPC AddItems Failed. Err =  80004005\r\n",
     "Could not open device"},
    {"AddItemsItem", &FakeOpcScript::addItemsItem,
     "ThreadOPCSetDevice -- Could not open device. err = 80004005\r\n", "Could not open device"},
    {"NoSyncIO", &FakeOpcScript::getSyncIO,
     "ThreadOPCSetDevice QueryInterface -- Could not get Sync IO handle. err = 80004005\r\n",
     "Could not get Sync IO handle"},
};

class OpcDeviceFailureTest : public OpcModeTest,
                             public ::testing::WithParamInterface<DeviceFailure> {};

TEST_P(OpcDeviceFailureTest, LeavesTheDeviceClosed) {
    const DeviceFailure& c = GetParam();
    // The server has to start cleanly before the failure is scripted; otherwise the test would
    // stop at the start and not reach the device step.
    ASSERT_EQ(SetOpcMode(), S_OK);
    {
        std::lock_guard guard(m_script.mutex);
        m_script.*c.failing = E_FAIL;
    }
    m_server->SetMessageWindow(kWindow, 0);
    ASSERT_EQ(SetDevice(), S_FALSE);
    EXPECT_TRUE(m_log.HasStart(c.logLine));
    EXPECT_TRUE(m_log.HasStart("timeout device init "));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.box});
    std::int32_t initialized = -1;
    ASSERT_EQ(m_server->OPCDeviceInitialized(&initialized), S_OK);
    EXPECT_EQ(initialized, 0);
}

INSTANTIATE_TEST_SUITE_P(Opc, OpcDeviceFailureTest, ::testing::ValuesIn(kDeviceFailures), CaseName);

// Removing the device also ends the ability to add another one: the next selection fails with
// 80004003 (E_POINTER) before it reaches the OPC server.
TEST_F(OpcModeTest, NoDeviceAfterRemoveUntilTheServerStartsAgain) {
    StartWithDevice();
    ASSERT_EQ(m_server->OPCRemoveDevice(), S_OK);
    std::int32_t initialized = -1;
    ASSERT_EQ(m_server->OPCDeviceInitialized(&initialized), S_OK);
    EXPECT_EQ(initialized, 0);
    m_server->SetMessageWindow(kWindow, 0);
    ASSERT_EQ(SetDevice(), S_FALSE);
    EXPECT_TRUE(m_log.HasStart("OPC AddItems Failed. Err =  80004003\r\n"));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Could not open device"});
    // The one AddItems is that of StartWithDevice; the refused selection added no second call.
    EXPECT_EQ(Count("AddItems"), 1u);
    // Window 0 again, so that the failing command below puts up no box that would need an answer.
    m_server->SetMessageWindow(0, 0);
    EXPECT_EQ(Send(3).error, -1);
    EXPECT_EQ(Count("Write"), 0u);
}

TEST_F(OpcModeTest, ExchangeBeforeTheDeviceIsSelectedSendsNothing) {
    ASSERT_EQ(SetOpcMode(), S_OK);
    // Several tries are allowed, so the zero counts below show that the missing device is noticed
    // before a write on every try.
    m_server->SetRetryCount(3);
    const Sent out = Send(13);
    EXPECT_EQ(out.error, -1);
    EXPECT_EQ(Count("Write"), 0u);
    EXPECT_EQ(Count("Read"), 0u);
}

TEST_F(OpcModeTest, WritesTheBareRequestAndReadsTheReplyFromTheCache) {
    StartWithDevice();
    // Command 1: unit code 32 (degC) and 100.0; the OPC count leaves out the status bytes.
    m_script.readValues.push_back(Bytes("01 05 00 40 20 42 C8 00 00"));
    // The scripted reply is command 01, count 05, status 00 40, then five data bytes: the unit and
    // a big-endian float. 42 C8 00 00 has exponent 133 - 127 = 6 and fraction 1.5625, so 64 *
    // 1.5625 = 100.0.
    const Sent out = Send(1);
    ASSERT_EQ(out.error, 0);
    EXPECT_EQ(out.status, 0x0040);
    const auto calls = m_script.Calls();
    ASSERT_GE(calls.size(), 2u);
    // The request is just the command and a zero count, without preamble, address or checksum. In
    // the read line that follows, 1 is the OPC data source "cache" and 500 the item handle.
    EXPECT_EQ(calls[calls.size() - 2], "Write 500 type 8209: 01 00");
    EXPECT_EQ(calls.back(), "Read 1 500");
    std::uint8_t unit = 0;
    float value = 0;
    // The getters walk through the reply data in order, so the unit byte has to be taken before
    // the float that follows it.
    ASSERT_EQ(m_server->GetChar(&unit), S_OK);
    ASSERT_EQ(m_server->GetFloat(&value), S_OK);
    EXPECT_EQ(unit, 0x20);
    EXPECT_FLOAT_EQ(value, 100.0F);
}

// The raw-packet paths hand over the whole OPC reply: its count byte leaves out the two status
// bytes, so the reply runs two bytes past what the count says.
TEST_F(OpcModeTest, RawPacketPathsGiveTheWholeReply) {
    StartWithDevice();
    const KvVariant reply = Bytes("01 05 00 40 20 42 C8 00 00");
    struct Path {
        const char* name;
        std::function<KvVariant()> call;
        const char* expected;
    };
    // The two packet calls return the reply from its count byte on: after 05 come seven bytes, two
    // of status and five of data. HartCmdEx2 strips count and status and returns the data alone.
    // The -99 presets prove that the error and status words were written.
    const std::vector<Path> paths = {
        {"SendCommandPacket",
         [this] {
             KvVariant out;
             std::int16_t error = -99;
             std::int16_t status = -99;
             EXPECT_EQ(m_server->SendCommandPacket(1, KvVariant(), &out, &error, &status), S_OK);
             EXPECT_EQ(error, 0);
             EXPECT_EQ(status, 0x0040);
             return out;
         },
         "05 00 40 20 42 C8 00 00"},
        {"SendCommandPacketEx",
         [this] {
             KvVariant out;
             CmdCtrlBlock block(1, 1);
             EXPECT_EQ(m_server->SendCommandPacketEx(1, KvVariant(), &out, &block), S_OK);
             EXPECT_EQ(block.m_Status, 1);
             return out;
         },
         "05 00 40 20 42 C8 00 00"},
        {"HartCmdEx2",
         [this] {
             KvVariant out;
             std::int16_t error = -99;
             std::int16_t status = -99;
             EXPECT_EQ(m_server->HartCmdEx2(nullptr, 1, KvVariant(), &out, &error, &status), S_OK);
             EXPECT_EQ(error, 0);
             return out;
         },
         "20 42 C8 00 00"},
    };
    for (const Path& path : paths) {
        SCOPED_TRACE(path.name);
        // One reply is queued per path, just before its call, so the paths cannot use up each
        // other's reply.
        m_script.readValues.push_back(reply);
        const KvVariant out = Run(path.call);
        ASSERT_EQ(out.Type(), VT_ARRAY | VT_UI1);
        EXPECT_EQ(ToHex(out.Array<std::uint8_t>()), path.expected);
    }
}

TEST_F(OpcModeTest, TableDrivenCommandFillsItsVariables) {
    BindingReset reset;
    StartWithDevice();
    ASSERT_EQ(m_server->SetDeviceType(0, 1, 0, 0), S_OK);
    std::uint8_t mfg = 0;
    std::uint8_t type = 0;
    std::int32_t id = 0;
    ASSERT_EQ(m_server->SetParamAddress("MfgID", &mfg, sizeof mfg), S_OK);
    ASSERT_EQ(m_server->SetParamAddress("DeviceType", &type, sizeof type), S_OK);
    ASSERT_EQ(m_server->SetParamAddress("DeviceID", &id, sizeof id), S_OK);
    // Command 0 with count 0C: after the two status bytes come twelve data bytes. The second is
    // the manufacturer (60), the third the device type (11), and the last three, 00 00 2A, form
    // the device id 42.
    m_script.readValues.push_back(Bytes("00 0C 00 00 FE 60 11 05 07 01 01 02 00 00 00 2A"));
    CmdCtrlBlock block(1, 0);
    ASSERT_EQ(Run([&] { return m_server->HartCmd(0, &block); }), S_OK);
    EXPECT_EQ(block.m_Status, 1);
    EXPECT_EQ(mfg, 0x60);
    EXPECT_EQ(type, 0x11);
    EXPECT_EQ(id, 0x2A);
}

struct ReplyCase {
    const char* name;
    std::string reply;
    std::int16_t error;
};

// Two zero bytes and no more than four bytes in all is the OPC server's "no reply".
const std::vector<ReplyCase> kReplies = {
    {"Empty", "", -3},
    {"OneByte", "01", -3},
    {"TwoZeros", "00 00", -3},
    {"FourBytesLeadingZeros", "00 00 00 00", -3},
    {"FiveBytesLeadingZeros", "00 00 00 00 00", 0},
    {"Answer", "03 00 00 00 11", 0},
};

// Covers the border between "no reply" (-3) and an answer. Four zero bytes are still no reply, a
// fifth makes them an answer, and a lone byte is too short even when it is not zero.
class OpcReplyTest : public OpcModeTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(OpcReplyTest, GivesTheErrorOfItsKind) {
    const ReplyCase& c = GetParam();
    StartWithDevice();
    // A single try, so the one queued reply decides the result.
    m_server->SetRetryCount(1);
    m_script.readValues.push_back(Bytes(c.reply));
    EXPECT_EQ(Send(3).error, c.error);
}

INSTANTIATE_TEST_SUITE_P(Opc, OpcReplyTest, ::testing::ValuesIn(kReplies), CaseName);

// One failing exchange. opcBoxes leaves out the command-failure box that follows in each case, and
// countsAsFailed tells whether the device must have an entry in the offline manager afterwards.
struct ExchangeFailure {
    const char* name;
    HRESULT FakeOpcScript::*failing;  // nullptr: the value read is the case's reply
    KvVariant value;
    std::int16_t error;
    std::string logLine;
    std::vector<std::string> opcBoxes;
    bool countsAsFailed;
};

// Write failures give -1, read failures -3 and a reply of 513 bytes, too long for the buffer, -4.
// Failures of the written item or of the read count against the device; a refused write call, a
// value of the wrong type (80020005, type mismatch) and an overlong reply do not.
const std::vector<ExchangeFailure> kExchangeFailures = {
    {"WriteCall",
     &FakeOpcScript::write,
     {},
     -1,
     "m_pIOPCSyncIO->Write failed. err = 80004005\r\n",
     {"Write command failed"},
     false},
    {"WriteItem",
     &FakeOpcScript::writeItem,
     {},
     -1,
     "m_pIOPCSyncIO->Write Writing Result Failed. err = 80004005\r\n",
     {"Write command failed"},
     true},
    {"ReadCall",
     &FakeOpcScript::read,
     {},
     -3,
     "m_pIOPCSyncIO->Read  Failed. err = 80004005\r\n",
     {"Read command failed"},
     true},
    {"ReadItem",
     &FakeOpcScript::readItem,
     {},
     -3,
     "m_pIOPCSyncIO->Read Result Failed. err = 80004005\r\n",
     {"Read command failed"},
     true},
    {"NoByteArray",
     nullptr,
     KvVariant(std::int32_t{3}),
     -3,
     "SafeArrayGetUBound Read Result Failed. err = 80020005\r\n",
     {"Read command failed"},
     false},
    {"LongerThanTheBuffer",
     nullptr,
     KvVariant(std::vector<std::uint8_t>(513, 0x01)),
     -4,
     "OPC reply longer than the reply buffer.",
     {},
     false},
};

class OpcExchangeFailureTest : public OpcModeTest,
                               public ::testing::WithParamInterface<ExchangeFailure> {};

TEST_P(OpcExchangeFailureTest, EndsTheRequestWithItsStatus) {
    const ExchangeFailure& c = GetParam();
    StartWithDevice();
    {
        std::lock_guard guard(m_script.mutex);
        if (c.failing != nullptr) {
            m_script.*c.failing = E_FAIL;
        } else {
            m_script.readValues.push_back(c.value);
        }
    }
    m_server->SetRetryCount(1);
    m_server->SetMessageWindow(kWindow, 0);
    m_notifier.QueueAnswer(IDIGNORE);  // the command-failure box after the OPC boxes
    EXPECT_EQ(Send(3).error, c.error);
    EXPECT_TRUE(m_log.HasStart(c.logLine));
    auto boxes = BoxTexts();
    // The extra box is the command-failure box, which comes last. It is dropped before the OPC
    // boxes are compared in order.
    ASSERT_EQ(boxes.size(), c.opcBoxes.size() + 1);
    boxes.pop_back();
    EXPECT_EQ(boxes, c.opcBoxes);
    EXPECT_EQ(m_server->OfflineMgr().HasEntry(kFirstItemHandle), c.countsAsFailed);
}

INSTANTIATE_TEST_SUITE_P(Opc, OpcExchangeFailureTest, ::testing::ValuesIn(kExchangeFailures),
                         CaseName);

struct DumpCase {
    const char* name;
    bool secret;
    std::string written;
    std::string read;
};

// With secret requests, command and count stay readable and what follows is masked. In the reply
// this includes the two status bytes, so 03 01 00 00 11 becomes 03 01 ** ** **.
const std::vector<DumpCase> kDumps = {
    {"Plain", false, "*** WriteOPC: 03 01 05\r\n", "*** ReadOPC:  03 01 00 00 11\r\n"},
    {"Secret", true, "*** WriteOPC: 03 01 **\r\n", "*** ReadOPC:  03 01 ** ** **\r\n"},
};

class OpcDumpTest : public OpcModeTest, public ::testing::WithParamInterface<DumpCase> {};

TEST_P(OpcDumpTest, FramesAreLoggedWhenTheEventLogIsOn) {
    const DumpCase& c = GetParam();
    // The process id in the name keeps test processes running at the same time out of each other's
    // folder.
    const auto folder =
        std::filesystem::temp_directory_path() / ("opc-log-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    m_server->SetEventLogFolder(folder.string());
    m_server->SetEventLog(1);
    ASSERT_EQ(SetRequestsSecret(m_server.Get(), c.secret), S_OK);
    StartWithDevice();
    m_script.readValues.push_back(Bytes("03 01 00 00 11"));
    ASSERT_EQ(Send(3, {0x05}).error, 0);
    // Logging is switched off before its folder is deleted; the checks below use the captured
    // debug output, not the files.
    m_server->SetEventLog(0);
    std::filesystem::remove_all(folder);
    EXPECT_TRUE(m_log.HasStart(c.written));
    EXPECT_TRUE(m_log.HasStart(c.read));
    EXPECT_TRUE(m_log.HasStart("WriteHartOPC succeeded\r\n"));
}

INSTANTIATE_TEST_SUITE_P(Opc, OpcDumpTest, ::testing::ValuesIn(kDumps), CaseName);

// Each try writes once before its read fails, so the number of writes gives the number of tries:
// three for the first command, then two for the next, 5 in total. A good answer clears the entry.
TEST_F(OpcModeTest, AFailingDeviceGetsFewerTriesUntilItAnswers) {
    StartWithDevice();
    ASSERT_EQ(m_server->SetRetryCount(3), S_OK);
    {
        std::lock_guard guard(m_script.mutex);
        m_script.read = E_FAIL;
    }
    EXPECT_EQ(Send(3).error, -3);
    EXPECT_EQ(Count("Write"), 3u);
    // Failing recently: one try fewer, keyed by the device item's handle.
    EXPECT_EQ(Send(3).error, -3);
    EXPECT_EQ(Count("Write"), 5u);
    {
        std::lock_guard guard(m_script.mutex);
        // The result and the reply change under one lock, so no read can succeed before its value
        // is queued.
        m_script.read = S_OK;
        m_script.readValues.push_back(Bytes("03 01 00 00 11"));
    }
    EXPECT_EQ(Send(3).error, 0);
    EXPECT_FALSE(m_server->OfflineMgr().HasEntry(kFirstItemHandle));
}

// The script maps a position to its branches, with "" as the root. The test moves down to Plant,
// fetches the list there and walks it to its end.
TEST_F(OpcModeTest, BrowsesTheAddressSpace) {
    m_script.branches[""] = {"Plant"};
    m_script.branches["Plant"] = {"Loop1", "Loop2"};
    ASSERT_EQ(SetOpcMode(), S_OK);
    OpenBrowser();
    std::int32_t organization = 0;
    ASSERT_EQ(Run([&] { return m_server->OPCBrowseType(&organization); }), S_OK);
    EXPECT_EQ(organization, kOpcNamespaceHierarchical);
    ASSERT_EQ(Run([&] { return m_server->OPCBrowseChangePos(kOpcBrowseDown, "Plant"); }), S_OK);
    ASSERT_EQ(Run([&] { return m_server->OPCBrowseItemID(); }), S_OK);
    std::vector<std::string> names;
    // Three rounds for two names: the third must report the end through a zero count and an empty
    // name. The presets -1 and "?" show that both results are written.
    for (int i = 0; i < 3; ++i) {
        std::int32_t fetched = -1;
        std::string name = "?";
        ASSERT_EQ(Run([&] { return m_server->OPCBrowseGetNextString(&fetched, &name); }), S_OK);
        if (fetched == 0) {
            EXPECT_EQ(name, "");
            break;
        }
        names.push_back(name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Loop1", "Loop2"}));
    // The list is gone after its end: asking again gives nothing.
    std::int32_t fetched = -1;
    std::string name = "?";
    ASSERT_EQ(Run([&] { return m_server->OPCBrowseGetNextString(&fetched, &name); }), S_OK);
    EXPECT_EQ(fetched, 0);
    EXPECT_EQ(name, "");
    std::string itemId;
    ASSERT_EQ(Run([&] { return m_server->OPCBrowsGetItemID("Loop2", &itemId); }), S_OK);
    // The full item id is made from the current position and the name, so it depends on the
    // earlier move down to Plant.
    EXPECT_EQ(itemId, "Plant.Loop2");
    EXPECT_EQ(m_server->OPCBrowseSetFirstString(), S_OK);
    // One fetch at Plant in the whole test: neither asking past the end nor going back to the
    // first string made the server browse again.
    EXPECT_EQ(Count("BrowseOPCItemIDs 1 '' 0 0 at 'Plant'"), 1u);
}

TEST_F(OpcModeTest, CloseReleasesEverything) {
    m_script.branches[""] = {"Plant"};
    StartWithDevice();
    OpenBrowser();
    // Leaves a fetched name list open, so that the close has to release it along with the browser,
    // device, group and server.
    ASSERT_EQ(Run([&] { return m_server->OPCBrowseItemID(); }), S_OK);
    ASSERT_EQ(Count("BrowseOPCItemIDs"), 1u);
    ASSERT_EQ(Run([&] { return m_server->CloseOPCMode(); }), S_OK);
    // The group is removed last, without force, after what was using it has been let go.
    EXPECT_EQ(m_script.Calls().back(), "RemoveGroup 77 force 0");
    EXPECT_EQ(m_script.LiveObjects(), 0);
    std::int32_t flag = -1;
    for (auto query : {&CKVHartIO::OPCServerInitialized, &CKVHartIO::OPCDeviceInitialized,
                       &CKVHartIO::OPCBrowserInitialized}) {
        ASSERT_EQ(((*m_server).*query)(&flag), S_OK);
        EXPECT_EQ(flag, 0);
    }
}

TEST_F(OpcModeTest, FinalReleaseReleasesTheOpcServer) {
    StartWithDevice();
    // Makes sure that something is alive beforehand; otherwise the zero after the release would
    // prove nothing.
    EXPECT_GT(m_script.LiveObjects(), 0);
    // The release runs on another thread because it may wait on the fake clock, which this thread
    // has to keep moving.
    auto release = std::async(std::launch::async, [this] { m_server.Reset(); });
    ASSERT_TRUE(AdvanceUntilReady(m_clock, release, milliseconds{20}, std::chrono::seconds{20}));
    EXPECT_EQ(m_script.LiveObjects(), 0);
    EXPECT_EQ(m_script.Calls().back(), "RemoveGroup 77 force 0");
}

// Browse requests without an IO thread to serve them: each waits 2000 ms and leaves its
// results alone.
class OpcBrowseWaitTest : public ::testing::Test {
protected:
    kv::platform::FakeTimeSource m_clock;
    // Declared after m_clock because it refers to it; being destroyed first, it ends its use of
    // the clock while the clock still exists.
    kv::platform::ScopedTimeSource m_scoped{m_clock};
};

TEST_F(OpcBrowseWaitTest, UnservedRequestTimesOutAfter2000ms) {
    auto server = MakeServer();
    const auto start = m_clock.Now();
    auto browse = std::async(std::launch::async, [&] {
        // Presets that a successful call would overwrite; finding them unchanged shows that a
        // timeout leaves the caller's variables alone.
        std::int32_t fetched = -5;
        std::string name = "kept";
        const HRESULT hr = server->OPCBrowseGetNextString(&fetched, &name);
        return std::make_tuple(hr, fetched, name, m_clock.Now() - start);
    });
    // The limit of 3000 ms leaves room beyond the expected wait. The step of 50 ms divides 2000 ms
    // evenly (40 steps), which lets the check below ask for the exact time.
    ASSERT_TRUE(StepWithWaiter(m_clock, browse, milliseconds{50}, milliseconds{3000}));
    const auto [hr, fetched, name, waited] = browse.get();
    EXPECT_EQ(hr, S_FALSE);
    EXPECT_EQ(fetched, -5);
    EXPECT_EQ(name, "kept");
    EXPECT_EQ(waited, milliseconds{kOpcBrowseWaitMs});
}

}  // namespace opc_transport_test
}  // namespace kv::hartio::test

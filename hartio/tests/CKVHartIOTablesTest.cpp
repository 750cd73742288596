// The table side of the server object through its interface: selection, the table queries,
// bindings, named parameters, the settings of table-driven commands, and the request builder and
// reply unpacker on the server's own frames.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "BindingReset.h"
#include "HexBytes.h"
#include "ServerFixture.h"
#include "kv/platform/DebugOutput.h"
#include "kv/platform/KvVariant.h"
#include "kv/platform/Notifier.h"
#include "server/CKVHartIO.h"
#include "tables/DeviceTables.h"

namespace kv::hartio::test {
namespace kv_hart_io_tables_test {

// The value is 384 (0x180), above the 0 to 255 range of a command byte, so a block read has a
// number of its own in m_Cmd. On the wire the low byte remains, 0x80, which is command 128.
constexpr int kBlockRead = 0x100 | 128;
// The failure box tests pass this to SetMessageWindow. The boxes themselves go to the
// ScriptedNotifier.
constexpr std::uintptr_t kWindow = 0x51;

// Gives each test a new server on which no line has been started, so these tests exercise tables,
// bindings and frames without a device.
class ServerTablesTest : public ::testing::Test {
protected:
    // Bindings belong to the process, not to one server, so they could reach from one test into
    // the next. Declared before the server, this member is constructed first and destroyed after
    // the server pointer.
    BindingReset m_reset;
    KvComPtr<CKVHartIO> m_server = MakeServer();
};

// With no table selected, the queries still return S_OK. A caller has to tell the missing
// selection from the values: the text "Not Implemented", the type -1, and a count that keeps what
// it held before the call (5 here).
TEST_F(ServerTablesTest, NothingIsSelectedBeforeSetDeviceType) {
    std::string description;
    int out = 5;
    int in = 6;
    EXPECT_EQ(m_server->GetCommandDescription(0, &description, &out, &in), S_OK);
    EXPECT_EQ(description, "Not Implemented");
    EXPECT_EQ(out, 5);
    int type = 0;
    EXPECT_EQ(m_server->CommandType(0, &type), S_OK);
    EXPECT_EQ(type, -1);
    std::uint8_t byte = 0;
    // S_OK here does not mean that the name was bound. The lookup below shows it: S_FALSE, because
    // no selected table knows the name.
    EXPECT_EQ(m_server->SetParamAddress("Tag", &byte), S_OK);
    void* address = &byte;
    EXPECT_EQ(m_server->GetParamAddress("Tag", &address), S_FALSE);
}

// The device type picks the family, while the version and the universal revision pick the table
// within it. The same call can therefore select different tables before and after a Connect.
TEST_F(ServerTablesTest, DeviceVersionAndRevisionChooseTheTables) {
    ASSERT_EQ(m_server->SetDeviceType(202, 1, 0, 0), S_OK);
    // No Connect yet: the universal revision is 5.
    EXPECT_EQ(TableName(m_server->Tables().Selection().command), "G5");
    ASSERT_EQ(m_server->SetDeviceType(201, 1, 2, 4), S_OK);
    EXPECT_EQ(m_server->SelectedDeviceType(), 201);
    // The three version parts are packed as decimal pairs: 1, 2, 4 gives 1 * 10000 + 2 * 100 + 4 =
    // 10204.
    EXPECT_EQ(m_server->SelectedDeviceVersion(), 10204);
    std::string description;
    int count = 0;
    EXPECT_EQ(m_server->GetCommandDescription128(92, &description, &count), S_OK);
    EXPECT_EQ(description, "92:ChecksumCalculated");
    // Version 10203 is one step below 10204, and its table has no block parameter 92. This pins
    // down the version from which the parameter is offered.
    ASSERT_EQ(m_server->SetDeviceType(201, 1, 2, 3), S_OK);
    EXPECT_EQ(m_server->GetCommandDescription128(92, &description, &count), S_OK);
    EXPECT_EQ(description, "Not Implemented");
}

// Works on DeviceTables directly because the universal revision, 6 here, is an argument of Select.
// Through the server, it would take a Connect to a revision 6 device. Version 10000 is what
// SetDeviceType makes of 1, 0, 0.
TEST(DeviceTables, Hart6PositionerWritesItsPollingAddress) {
    DeviceTables tables;
    tables.Select(202, 10000, 6, {});
    EXPECT_EQ(TableName(tables.Selection().command), "G6");
    EXPECT_EQ(tables.Commands().Type(6), 1);
    EXPECT_EQ(tables.Commands().Type(0), -1);
}

struct TypeCase {
    int command;
    int type;
};

// The answer -1 covers more than numbers that do not fit a command byte, such as 256 and -1:
// command 0 gets it as well. The call returns S_OK in all six cases, so the type is the only thing
// to test.
TEST_F(ServerTablesTest, CommandTypeByLetter) {
    ASSERT_EQ(m_server->SetDeviceType(204, 1, 0, 0), S_OK);
    for (const TypeCase& c :
         std::vector<TypeCase>{{6, 1}, {17, 1}, {0, -1}, {99, -1}, {256, -1}, {-1, -1}}) {
        SCOPED_TRACE(c.command);
        // No case expects 7, so a call that leaves the type unwritten fails the comparison.
        int type = 7;
        EXPECT_EQ(m_server->CommandType(c.command, &type), S_OK);
        EXPECT_EQ(type, c.type);
    }
}

// The fields out and in count named parameters, not bytes. The reply to command 0 has 10 of them
// but 12 data bytes, because nine take one byte and DeviceID takes three.
struct DescriptionCase {
    int deviceType;
    int command;
    std::string description;
    int out;
    int in;
};

TEST_F(ServerTablesTest, CommandDescriptions) {
    // The same command number may have a row in one family and none in another. Command 235 has
    // none for type 202, and 300 is beyond a command byte. Both expect -7 and -8, the values the
    // counts start with, because an unknown command leaves them untouched.
    const std::vector<DescriptionCase> cases = {
        {0, 0, "0:Ask Address", 0, 10},
        {0, 133, "133: Write Preamble Count", 1, 0},
        {0, 75, "75:Poll SubDevice", 3, 14},
        {93, 59, "59: Write Preamble Count", 1, 1},
        {93, 133, "133: Write Preamble Count", 1, 0},
        {202, 235, "Not Implemented", -7, -8},
        {0, 300, "Not Implemented", -7, -8},
    };
    for (const DescriptionCase& c : cases) {
        SCOPED_TRACE(c.description);
        ASSERT_EQ(m_server->SetDeviceType(c.deviceType, 1, 0, 0), S_OK);
        std::string description;
        int out = -7;
        int in = -8;
        EXPECT_EQ(m_server->GetCommandDescription(c.command, &description, &out, &in), S_OK);
        EXPECT_EQ(description, c.description);
        EXPECT_EQ(out, c.out);
        EXPECT_EQ(in, c.in);
    }
}

// A request value of 1 asks for the names in the request and 0 for those in the reply. The field
// number counts from 1 within that list.
struct NameCase {
    const char* name;
    int command;
    std::int32_t request;
    int number;
    HRESULT result;
    std::string found;
    int type;
};

TEST_F(ServerTablesTest, CommandParameterNames) {
    ASSERT_EQ(m_server->SetDeviceType(0, 1, 0, 0), S_OK);
    // In the reply to command 0, number 2 is MfgID and number 10 is DeviceID, the last. Number 11
    // is past the end: the call still returns S_OK, clears the name and leaves the type at its
    // starting -5. An undefined command behaves the same way, so an empty name is the sign that
    // nothing was found.
    const std::vector<NameCase> cases = {
        {"SecondResponseOfCommand0", 0, 0, 2, S_OK, "MfgID", 9},
        {"LastResponseOfCommand0", 0, 0, 10, S_OK, "DeviceID", 11},
        {"PastTheLastResponse", 0, 0, 11, S_OK, "", -5},
        {"Request", 6, 1, 1, S_OK, "PollingAddress", 1},
        {"TextRequest", 18, 1, 2, S_OK, "Descriptor", 216},
        {"UndefinedCommand", 99, 0, 1, S_OK, "", -5},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string name = "old";
        int type = -5;
        EXPECT_EQ(m_server->GetCommandParameterName(c.command, c.request, c.number, &name, &type),
                  c.result);
        EXPECT_EQ(name, c.found);
        EXPECT_EQ(type, c.type);
    }
}

TEST_F(ServerTablesTest, ReadAndWriteCommandsOfAName) {
    ASSERT_EQ(m_server->SetDeviceType(0, 1, 0, 0), S_OK);
    int command = 0;
    EXPECT_EQ(m_server->GetReadCommandForParameter("Tag", &command), S_OK);
    EXPECT_EQ(command, 13);
    EXPECT_EQ(m_server->GetWriteCommandForParameter("Tag", &command), S_OK);
    EXPECT_EQ(command, 11);
    // Here the name must match in case, unlike in GetParamAddress. A name without a command gives
    // S_OK and -1, which also replaces the 11 left by the call before.
    EXPECT_EQ(m_server->GetWriteCommandForParameter("tag", &command), S_OK);
    EXPECT_EQ(command, -1);
    // PVar arrives in the replies to commands 1 and 3, and the query names command 1.
    EXPECT_EQ(m_server->GetReadCommandForParameter("PVar", &command), S_OK);
    EXPECT_EQ(command, 1);
}

TEST_F(ServerTablesTest, BlockParameterQueries) {
    ASSERT_EQ(m_server->SetDeviceType(201, 1, 2, 4), S_OK);
    std::string description;
    int count = -1;
    EXPECT_EQ(m_server->GetCommandDescription128(0, &description, &count), S_OK);
    EXPECT_EQ(description, "0:DiagOutput");
    EXPECT_EQ(count, 1);
    // Block parameter 4 stands for three values in a row, which the block read tests bind as
    // SmoothTime, ValidationCount and Deadband.
    EXPECT_EQ(m_server->GetCommandDescription128(4, &description, &count), S_OK);
    EXPECT_EQ(description, "4:SmartSmoothTime");
    EXPECT_EQ(count, 3);
    std::string name;
    int type = -1;
    EXPECT_EQ(m_server->GetParameterName128(4, 2, &name, &type), S_OK);
    EXPECT_EQ(name, "ValidationCount");
    EXPECT_EQ(type, 9);
    // Positions count from 1, so 4 is one past the last of the three values. The result is S_OK
    // with an empty name, as for the undefined parameter 200 below.
    EXPECT_EQ(m_server->GetParameterName128(4, 4, &name, &type), S_OK);
    EXPECT_EQ(name, "");
    EXPECT_EQ(m_server->GetParameterName128(200, 1, &name, &type), S_OK);
    EXPECT_EQ(name, "");
}

TEST_F(ServerTablesTest, BindingsAreFoundWithoutRegardToCase) {
    ASSERT_EQ(m_server->SetDeviceType(0, 1, 0, 0), S_OK);
    std::array<char, 9> tag{};
    ASSERT_EQ(m_server->SetParamAddress("Tag", tag.data()), S_OK);
    // The call reports S_OK although it changes nothing. Had "TAG" matched, the null pointer would
    // have removed the binding and the next lookup would return null.
    EXPECT_EQ(m_server->SetParamAddress("TAG", nullptr), S_OK);  // binding is case-sensitive
    void* address = nullptr;
    EXPECT_EQ(m_server->GetParamAddress("tAG", &address), S_OK);
    EXPECT_EQ(address, tag.data());
    // The table knows Message, but no variable is bound to it, so the result is S_OK with a null
    // address. Callers must check the pointer as well as the result.
    EXPECT_EQ(m_server->GetParamAddress("Message", &address), S_OK);
    EXPECT_EQ(address, nullptr);
    address = tag.data();
    // A name the table does not know gives S_FALSE and leaves the caller's address as it was,
    // which is why it is set to a non-null value first.
    EXPECT_EQ(m_server->GetParamAddress("Nope", &address), S_FALSE);
    EXPECT_EQ(address, tag.data());
}

TEST_F(ServerTablesTest, StorageTooSmallLeavesTheNameUnboundAndIsLogged) {
    ASSERT_EQ(m_server->SetDeviceType(0, 1, 0, 0), S_OK);
    std::vector<std::string> lines;
    const auto previous =
        kv::platform::SetDebugSink([&lines](std::string_view text) { lines.emplace_back(text); });
    std::array<char, 9> tag{};
    // A tag is eight characters and a terminating zero, so nine bytes are just enough.
    ASSERT_EQ(m_server->SetParamAddress("Tag", tag.data(), tag.size()), S_OK);
    // Eight bytes leave no room for the terminator. The call still returns S_OK, but the earlier,
    // valid binding is dropped too: the lookup below finds a null address, not the old one.
    ASSERT_EQ(m_server->SetParamAddress("Tag", tag.data(), 8), S_OK);
    // The sink refers to the local vector, so the previous sink has to be back in place before the
    // test returns.
    kv::platform::SetDebugSink(previous);
    void* address = tag.data();
    EXPECT_EQ(m_server->GetParamAddress("Tag", &address), S_OK);
    EXPECT_EQ(address, nullptr);
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_NE(lines[0].find("SetParamAddress: Tag not bound"), std::string::npos) << lines[0];
}

TEST_F(ServerTablesTest, BindingsAreSharedByTheServersOfTheProcess) {
    auto second = MakeServer();
    ASSERT_EQ(m_server->SetDeviceType(100, 1, 0, 0), S_OK);
    ASSERT_EQ(second->SetDeviceType(100, 1, 0, 0), S_OK);
    float level = 0;
    ASSERT_EQ(m_server->SetParamAddress("Level", &level, sizeof level), S_OK);
    void* address = nullptr;
    EXPECT_EQ(second->GetParamAddress("Level", &address), S_OK);
    // The second server hands out the address that was bound through the first. A bound variable
    // must therefore outlive its use by every server in the process, not just by the one that
    // bound it.
    EXPECT_EQ(address, &level);
    // Selecting another family and back keeps the binding.
    ASSERT_EQ(second->SetDeviceType(0, 1, 0, 0), S_OK);
    ASSERT_EQ(second->SetDeviceType(100, 1, 0, 0), S_OK);
    EXPECT_EQ(second->GetParamAddress("Level", &address), S_OK);
    EXPECT_EQ(address, &level);
}

// The test binds nothing itself: selecting type 201 is enough for Zero and Key to have storage.
// The expected variants differ in type as well as value, one byte for Zero and a float for Key.
TEST_F(ServerTablesTest, DeviceType201BindsTheServersZeroAndKey) {
    ASSERT_EQ(m_server->SetDeviceType(201, 1, 2, 4), S_OK);
    KvVariant zero;
    KvVariant key;
    EXPECT_EQ(m_server->GetParamAsVariant("Zero", &zero), S_OK);
    EXPECT_EQ(m_server->GetParamAsVariant("Key", &key), S_OK);
    EXPECT_EQ(zero, KvVariant(std::uint8_t{0}));
    EXPECT_EQ(key, KvVariant(129.0F));
}

TEST_F(ServerTablesTest, NamedElementsOfTheInstrumentStatus) {
    ASSERT_EQ(m_server->SetDeviceType(0, 1, 0, 0), S_OK);
    std::array<std::uint8_t, 16> status{};
    status[0] = 0x10;
    status[3] = 0x13;
    ASSERT_EQ(m_server->SetParamAddress("InstrStatus", status.data(), status.size()), S_OK);
    KvVariant value;
    // A number at the end of the name is an index from 0, so InstrStatus3 reads status[3], which
    // is 0x13. The bare name, in any case, reads element 0, which is 0x10. InstrStatus15 is the
    // last of the 16 bytes.
    EXPECT_EQ(m_server->GetParamAsVariant("InstrStatus3", &value), S_OK);
    EXPECT_EQ(value, KvVariant(std::uint8_t{0x13}));
    EXPECT_EQ(m_server->GetParamAsVariant("instrstatus", &value), S_OK);
    EXPECT_EQ(value, KvVariant(std::uint8_t{0x10}));
    KvVariant written(std::uint8_t{0x55});
    EXPECT_EQ(m_server->SetParamFromVariant("InstrStatus15", &written), S_OK);
    EXPECT_EQ(status[15], 0x55);
    // Tag is known but unbound, so there is nothing to read. The variant is emptied and does not
    // keep the 0x10 from the read before.
    EXPECT_EQ(m_server->GetParamAsVariant("Tag", &value), S_FALSE);
    EXPECT_EQ(value.Type(), VT_EMPTY);
}

TEST_F(ServerTablesTest, ReadSizeRetryCountAndOfflineMode) {
    // A size of 100 comes out as 256, while 300 is taken as given. The caller gets S_OK both times
    // and is not told of the change.
    EXPECT_EQ(m_server->SetReadSize(100), S_OK);
    EXPECT_EQ(m_server->Link().readSize, 256);
    EXPECT_EQ(m_server->SetReadSize(300), S_OK);
    EXPECT_EQ(m_server->Link().readSize, 300);
    // Zero and negative counts are refused and change nothing: the count read back is still 3, the
    // value the server starts with.
    EXPECT_EQ(m_server->SetRetryCount(0), E_INVALIDARG);
    EXPECT_EQ(m_server->SetRetryCount(-4), E_INVALIDARG);
    int retries = 0;
    EXPECT_EQ(m_server->GetRetryCount(&retries), S_OK);
    EXPECT_EQ(retries, 3);
    EXPECT_EQ(m_server->SetRetryCount(1), S_OK);
    EXPECT_EQ(m_server->GetRetryCount(&retries), S_OK);
    EXPECT_EQ(retries, 1);
    EXPECT_FALSE(m_server->IsOfflineMode());
    // A nonzero value other than 1 also turns offline mode on.
    EXPECT_EQ(m_server->SetOfflineMode(5), S_OK);
    EXPECT_TRUE(m_server->IsOfflineMode());
}

TEST_F(ServerTablesTest, OfflineHartCmdAnswersAtOnce) {
    ASSERT_EQ(m_server->SetOfflineMode(1), S_OK);
    CmdCtrlBlock block(1, 1);
    // The block starts as in use and with an old response word, to show that the offline answer
    // overwrites both. It needs no selected device type either.
    block.m_InUse = 1;
    block.m_RspWord = 0x1234;
    EXPECT_EQ(m_server->HartCmd(3, &block), S_OK);
    EXPECT_EQ(block.m_Cmd, 3);
    EXPECT_EQ(block.m_Status, 1);
    EXPECT_EQ(block.m_RspWord, 0);
    EXPECT_EQ(block.m_InUse, 0);
}

TEST_F(ServerTablesTest, BlockReadRequestOnTheServersFrame) {
    ASSERT_EQ(m_server->SetDeviceType(201, 1, 2, 4), S_OK);
    float smooth = 0;
    std::uint8_t count = 0;
    std::uint32_t deadband = 0;
    ASSERT_EQ(m_server->SetParamAddress("SmoothTime", &smooth, sizeof smooth), S_OK);
    ASSERT_EQ(m_server->SetParamAddress("ValidationCount", &count, sizeof count), S_OK);
    ASSERT_EQ(m_server->SetParamAddress("Deadband", &deadband, sizeof deadband), S_OK);
    // Offline, HartCmd128 only stores the block parameter and answers.
    ASSERT_EQ(m_server->SetOfflineMode(1), S_OK);
    CmdCtrlBlock block(1, 1);
    ASSERT_EQ(m_server->HartCmd128(128, 4, &block), S_OK);
    EXPECT_EQ(block.m_Cmd, kBlockRead);
    // The block carries the command but not the parameter number, so HartCmd128 has to store the 4
    // before PackData runs. The last data byte is the sum of the value sizes: 4 for SmoothTime, 1
    // for ValidationCount and 4 for Deadband make 9.
    EXPECT_EQ(m_server->PackData(block), 1);
    const auto frame = m_server->Request().Bytes();
    // Command 128 with two data bytes: the block parameter and the byte count of its values.
    EXPECT_NE(ToHex(frame).find(" 80 02 04 09 "), std::string::npos) << ToHex(frame);
}

// A short reply frame from the device at polling address 0 to a secondary master.
std::vector<std::uint8_t> ReplyFrameOf(std::uint8_t command, std::vector<std::uint8_t> data,
                                       std::uint8_t responseCode = 0) {
    // Two preamble bytes, the delimiter, the address, the command and the byte count, then the two
    // status bytes. The count includes those two, so five bytes of data give a count of 7.
    std::vector<std::uint8_t> frame = {
        0xFF,         0xFF, 0x06, 0x00, command, static_cast<std::uint8_t>(data.size() + 2),
        responseCode, 0x00};
    frame.insert(frame.end(), data.begin(), data.end());
    // The checksum is the exclusive or of the bytes from the delimiter on, so the loop starts at 2
    // to skip the preamble. For command 1 with no data and response code 64 it is 06 ^ 00 ^ 01 ^
    // 02 ^ 40 ^ 00 = 45 in hex.
    std::uint8_t sum = 0;
    for (std::size_t i = 2; i < frame.size(); ++i) {
        sum ^= frame[i];
    }
    frame.push_back(sum);
    return frame;
}

TEST_F(ServerTablesTest, UnpackDataFillsTheBoundVariables) {
    ASSERT_EQ(m_server->SetDeviceType(0, 1, 0, 0), S_OK);
    std::uint8_t mfg = 0;
    std::int32_t id = 0;
    ASSERT_EQ(m_server->SetParamAddress("MfgID", &mfg, sizeof mfg), S_OK);
    ASSERT_EQ(m_server->SetParamAddress("DeviceID", &id, sizeof id), S_OK);
    // Values are found by position, so the unbound ones still use up their bytes: FE is passed
    // over and 26 goes to MfgID. DeviceID is the last three bytes, high byte first, and its top
    // bit is not taken as a sign: AB CD EF becomes 0x00ABCDEF.
    m_server->Reply().Assign(ReplyFrameOf(0, Hex("FE 26 C9 05 07 03 02 01 00 AB CD EF")));
    CmdCtrlBlock block(1, 1);
    block.m_Cmd = 0;
    EXPECT_EQ(m_server->UnpackData(block), 1);
    EXPECT_EQ(block.m_RspWord, 0);
    EXPECT_EQ(mfg, 0x26);
    EXPECT_EQ(id, 0xABCDEF);
}

TEST_F(ServerTablesTest, UnpackDataReadsNothingBeyondTheFramesData) {
    ASSERT_EQ(m_server->SetDeviceType(0, 1, 0, 0), S_OK);
    float sig = 0;
    std::uint8_t units = 0;
    float pv = 42.0F;
    ASSERT_EQ(m_server->SetParamAddress("Sig", &sig, sizeof sig), S_OK);
    ASSERT_EQ(m_server->SetParamAddress("PUnits", &units, sizeof units), S_OK);
    ASSERT_EQ(m_server->SetParamAddress("PVar", &pv, sizeof pv), S_OK);
    // A device with fewer variables: Sig and PUnits only; the checksum and the bytes that follow
    // the frame are not PVar.
    auto frame = ReplyFrameOf(3, Hex("40 A0 00 00 07"));
    // PVar would start where the data ends. Reading on would take the checksum E5 and then 41 20
    // 00 as a float, and pv would lose its 42.
    const auto tail = Hex("41 20 00 00 00 00");
    frame.insert(frame.end(), tail.begin(), tail.end());
    m_server->Reply().Assign(frame);
    CmdCtrlBlock block(1, 1);
    block.m_Cmd = 3;
    EXPECT_EQ(m_server->UnpackData(block), 1);
    EXPECT_EQ(sig, 5.0F);
    EXPECT_EQ(units, 7);
    EXPECT_EQ(pv, 42.0F);
}

struct FailedReplyCase {
    const char* name;
    std::vector<std::uint8_t> frame;
    int command;
    std::int32_t status;
    std::int32_t rspWord;
};

TEST_F(ServerTablesTest, UnpackDataOfAFailedReply) {
    ASSERT_EQ(m_server->SetDeviceType(0, 1, 0, 0), S_OK);
    // The frame is sound until one bit of its last byte is flipped, so the checksum is the sole
    // reason for this failure.
    auto badChecksum = ReplyFrameOf(1, Hex("07 41 20 00 00"));
    badChecksum.back() ^= 0x01;
    // Response code 64 is 0x40 and lands in the high byte of the response word, giving 0x4000 and
    // status -6. A wrong checksum gives -1. Preamble bytes with no frame after them give -4, and
    // so does a well-formed reply to a command without a table row.
    const std::vector<FailedReplyCase> cases = {
        {"CommandNotImplemented", ReplyFrameOf(1, {}, 64), 1, -6, 0x4000},
        {"BadChecksum", badChecksum, 1, -1, 0},
        {"NoFrame", Hex("FF FF FF FF FF"), 1, -4, 0},
        {"UndefinedCommand", ReplyFrameOf(99, Hex("01")), 99, -4, 0},
    };
    for (const FailedReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_server->Reply().Assign(c.frame);
        CmdCtrlBlock block(1, 1);
        block.m_Cmd = c.command;
        // The old value must not survive a failure: where no response code can be used, the word
        // becomes 0.
        block.m_RspWord = 0x7777;
        EXPECT_EQ(m_server->UnpackData(block), 0);
        EXPECT_EQ(block.m_Status, c.status);
        EXPECT_EQ(block.m_RspWord & 0xFFFF, c.rspWord);
    }
}

struct RefusedCase {
    const char* name;
    int command;
    std::int32_t wait;
    std::int32_t status;
};

// Requests that cannot be built never reach the line: waiting, every try fails with -3; without
// waiting, the request is refused with -2 at once.
TEST_F(ServerTablesTest, RequestsThatCannotBeBuilt) {
    ASSERT_EQ(m_server->SetDeviceType(0, 1, 0, 0), S_OK);
    // Command 99 has no table row. Command 6 has one, but its PollingAddress is not bound, so
    // there is no value to send. The two causes give the same status.
    const std::vector<RefusedCase> cases = {
        {"UndefinedCommandWaiting", 99, 1, -3},
        {"UndefinedCommandNotWaiting", 99, 0, -2},
        {"UnboundRequestWaiting", 6, 1, -3},
        {"UnboundRequestNotWaiting", 6, 0, -2},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        CmdCtrlBlock block(c.wait, 1);
        EXPECT_EQ(m_server->HartCmd(c.command, &block), S_OK);
        EXPECT_EQ(block.m_Status, c.status);
        EXPECT_EQ(block.m_Cmd, c.command);
        // The block is released after a refusal too, so the caller need not wait for it before
        // using it again.
        EXPECT_EQ(block.m_InUse, 0);
    }
    // No finished frame may be left behind by a request that failed to build.
    EXPECT_TRUE(m_server->Request().Bytes().empty() || !m_server->Request().IsFinalized());
}

TEST_F(ServerTablesTest, FailureBoxAfterTheLastTryOffersRetry) {
    ASSERT_EQ(m_server->SetDeviceType(0, 1, 0, 0), S_OK);
    // Two tries and two boxes show that a box ends a round of tries and does not follow each one.
    // Retry starts another round, which fails and shows the second box, and Ignore ends the
    // command with its status still -3.
    ASSERT_EQ(m_server->SetRetryCount(2), S_OK);
    kv::platform::ScriptedNotifier notifier;
    notifier.QueueAnswer(IDRETRY);
    notifier.QueueAnswer(IDIGNORE);
    ASSERT_EQ(m_server->SetMessageWindow(kWindow, 0), S_OK);
    CmdCtrlBlock block(1, 1);
    EXPECT_EQ(m_server->HartCmd(99, &block), S_OK);
    EXPECT_EQ(block.m_Status, -3);
    const auto boxes = notifier.Boxes();
    ASSERT_EQ(boxes.size(), 2U);
    EXPECT_EQ(boxes[0].text, "HART Command 99 Failed (-3): Timeout ");
    // The mask keeps the button set and drops the icon and default button bits.
    EXPECT_EQ(boxes[0].type & MB_TYPEMASK, MB_ABORTRETRYIGNORE);
    EXPECT_EQ(notifier.Unexpected(), 0);
}

TEST_F(ServerTablesTest, NoFailureBoxWhenTheBlockDoesNotShowErrors) {
    ASSERT_EQ(m_server->SetDeviceType(0, 1, 0, 0), S_OK);
    kv::platform::ScriptedNotifier notifier;
    // The window is set so that its absence cannot explain the missing box. What suppresses it is
    // the 0 in the block's second argument, and the status is the same -3 as with a box.
    ASSERT_EQ(m_server->SetMessageWindow(kWindow, 0), S_OK);
    CmdCtrlBlock block(1, 0);
    EXPECT_EQ(m_server->HartCmd(99, &block), S_OK);
    EXPECT_EQ(block.m_Status, -3);
    EXPECT_TRUE(notifier.Boxes().empty());
}

TEST_F(ServerTablesTest, ListeningReadWithoutALineFailsAtOnce) {
    std::int16_t error = 0;
    int length = 9;
    std::array<std::uint8_t, 512> buffer{};
    // The call itself succeeds, and the failure shows in error. The length is reset from 9 to 0,
    // so a caller that goes by the length finds no bytes to process.
    EXPECT_EQ(m_server->ReadHartC(&error, &length, buffer.data()), S_OK);
    EXPECT_EQ(error, -1);
    EXPECT_EQ(length, 0);
}

TEST_F(ServerTablesTest, NoBurstSeenYet) {
    // Both start at 7, so the zeros below must have been written by the calls.
    std::int32_t burst = 7;
    std::int32_t id = 7;
    EXPECT_EQ(m_server->IsBurstMode(&burst), S_OK);
    EXPECT_EQ(m_server->GetBurstingDeviceID(&id), S_OK);
    EXPECT_EQ(burst, 0);
    EXPECT_EQ(id, 0);
}

}  // namespace kv_hart_io_tables_test
}  // namespace kv::hartio::test

// The 209 device bindings: order, widths, second names meeting in one value, and a second
// binding keeping every value.
#include "startup/Jvp2Parameters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "RecordingHartServer.h"
#include "helpers/Jvp2Bound.h"
#include "startup/Jvp2Globals.h"

namespace kv::jvp2::jvp2_binding_test {
namespace {

using kv::launcher::test::RecordingHartServer;

// The bound variables are process-wide, so they are reset both before and after each test, and no
// value passes to another test in the same process.
class Jvp2BindingTest : public ::testing::Test {
protected:
    Jvp2BindingTest() { ResetJvp2(); }
    ~Jvp2BindingTest() override { ResetJvp2(); }

    // Each call binds to a new server that records what it is given. The list is returned by value
    // and outlives the server, and its addresses point into the program's globals, so two lists
    // can be compared afterwards.
    std::vector<kv::launcher::test::Binding> BindOnce() {
        const auto server = KvComPtr<RecordingHartServer>::Adopt(new RecordingHartServer());
        BindDeviceParameters(*server);
        return server->Bindings();
    }
};

TEST_F(Jvp2BindingTest, TwoHundredNineBindingsOf208NamesInOrder) {
    const auto bound = BindOnce();
    // An assertion that stops the test, because the rows below index the list up to 208.
    ASSERT_EQ(bound.size(), kJvp2BindingCount);
    std::set<std::string> names;
    for (const auto& b : bound) {
        names.insert(b.name);
    }
    // The set drops repeated names, so 209 bindings with one repeat leave 208. Range is the
    // repeat, at indexes 100 and 169.
    EXPECT_EQ(names.size(), 208U) << "Range is bound twice";
    struct Row {
        std::size_t index;
        const char* name;
    };
    const Row rows[] = {{0, "PollingAddress"}, {10, "DeviceID"},     {11, "PosUnits"},
                        {22, "Tag"},           {27, "Pressure2"},    {100, "Range"},
                        {133, "AICMode"},      {167, "StdLowPosStop"}, {169, "Range"},
                        {187, "LabelCode"},    {188, "Message1"},    {193, "Descriptor2"},
                        {194, "StackValue"},   {206, "Checksum"},    {207, "Key"},
                        {208, "Zero"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.index);
        EXPECT_EQ(bound[row.index].name, row.name);
    }
}

TEST_F(Jvp2BindingTest, EachVariableHasTheWidthOfItsType) {
    const auto bound = BindOnce();
    // Returns the size of the first binding with the name, which for Range is the one at index
    // 100. An unknown name records a failure and gives 0, so the remaining rows are still checked.
    const auto sizeOf = [&bound](const std::string& name) {
        for (const auto& b : bound) {
            if (b.name == name) {
                return b.size;
            }
        }
        ADD_FAILURE() << name;
        return std::size_t{0};
    };
    struct Row {
        const char* name;
        std::size_t size;
    };
    // For a second name the size is the variable's room less the offset: Message4 starts at 24 of
    // Message's 36 bytes and Descriptor2 at 8 of Descriptor's 20, so each has 12 left.
    const Row rows[] = {
        {"PollingAddress", 1}, {"HWRev", 1},       {"DeviceID", 4},   {"Pos", 4},
        {"Tag", 12},           {"Message", 36},    {"Descriptor", 20}, {"Date", 3},
        {"AssyNumber", 4},     {"Switch1Value", 4}, {"ResponseOpen", 2}, {"SignatureIn", 18},
        {"Param", 2},          {"LowTemp", 4},     {"Custom", 20},    {"DeadZone", 2},
        {"Damping", 2},        {"PositionTime1", 2}, {"Range", 2},    {"StopLowHighFlag", 1},
        {"Data22", 22},        {"Data21", 21},     {"Data24", 24},    {"TSerial", 4},
        {"AICMode", 2},        {"Deadband", 4},    {"ADValue", 20},   {"StdTightShutoff", 2},
        {"Bias", 2},           {"HallX4", 4},      {"HallStartupTCIR", 4},
        {"SensorSerialNumber", 4}, {"LabelCode", 1}, {"StdSignal", 2}, {"LinearCor24", 16},
        {"Custom24", 16},      {"Checksum", 2},    {"Key", 4},        {"Zero", 1},
        // Second names: the room from their offset to the end of the shared variable.
        {"Message1", 36},      {"Message4", 12},   {"Descriptor2", 12}, {"Pressure3", 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(sizeOf(row.name), row.size);
    }
}

TEST_F(Jvp2BindingTest, SecondNamesMeetInOneValue) {
    struct Row {
        const char* name;
        const char* variable;
        std::size_t offset;
    };
    const Row rows[] = {
        {"Pressure2", "Pres2", 0},          {"Pressure3", "Pres3", 0},
        {"Pressure4", "Pres4", 0},          {"StdLowPosStop", "LowPosStop", 0},
        {"StdHighPosStop", "HighPosStop", 0}, {"Message1", "Message", 0},
        {"Message2", "Message", 8},         {"Message3", "Message", 16},
        {"Message4", "Message", 24},        {"Descriptor1", "Descriptor", 0},
        {"Descriptor2", "Descriptor", 8},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Compares addresses, which holds whatever the variables contain; the writes below then
        // check that a value stored under one name is read under the other.
        EXPECT_EQ(BoundBytes(row.name), BoundBytes(row.variable) + row.offset);
    }
    SetBound("Pressure2", 21.5F);
    EXPECT_EQ(Bound<float>("Pres2"), 21.5F);
    SetBound("StdHighPosStop", std::int16_t{3795});
    EXPECT_EQ(Bound<std::int16_t>("HighPosStop"), 3795);
    // The block parameters fill the message eight characters at a time.
    const char* parts[] = {"ABCDEFGH", "IJKLMNOP", "QRSTUVWX", "YZ012345"};
    const char* names[] = {"Message1", "Message2", "Message3", "Message4"};
    for (int i = 0; i < 4; ++i) {
        // Nine bytes go into a slot eight apart, so each terminator lands on the first byte of the
        // next part and is overwritten by it. The copies must therefore run in ascending order.
        // The last one ends at 24 + 9 = 33, within the 36 bytes, and its terminator closes the
        // 32-character text.
        std::memcpy(BoundBytes(names[i]), parts[i], 9);  // the server's text and its terminator
    }
    EXPECT_EQ(Jvp2().parameters.Text("Message"), "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
    // The framework's values are the ones bound.
    EXPECT_EQ(BoundBytes("HWRev"), &Jvp2().boundValues.HWRev);
    EXPECT_EQ(BoundBytes("DeadZone"),
              reinterpret_cast<std::uint8_t*>(&Jvp2().boundValues.DeadZone));
    EXPECT_THROW((void)BoundBytes("NoSuchName"), std::logic_error);
}

TEST_F(Jvp2BindingTest, ASecondBindingKeepsEveryValueAndAddress) {
    SetBound("Pos", 42.5F);
    SetBound("Mode", std::uint8_t{4});
    Jvp2().boundValues.DeviceID = 0xC901;
    // Seven bytes are the six letters and the terminator.
    std::memcpy(BoundBytes("Tag"), "VALVE7", 7);
    const auto first = BindOnce();
    // This binds to a second server, as a table change would call for, and must hand over the same
    // variables without touching their contents.
    const auto second = BindOnce();
    // Stops the test on unequal sizes, since the loop uses one index for both lists.
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].address, second[i].address) << first[i].name;
    }
    EXPECT_EQ(Bound<float>("Pos"), 42.5F);
    EXPECT_EQ(Bound<std::uint8_t>("Mode"), 4);
    EXPECT_EQ(Jvp2().boundValues.DeviceID, 0xC901U);
    EXPECT_EQ(Jvp2().parameters.Text("Tag"), "VALVE7");
}

}  // namespace
}  // namespace kv::jvp2::jvp2_binding_test

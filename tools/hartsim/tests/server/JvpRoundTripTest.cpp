// Every command row of the simulated JVP exchanged through the real server over a
// pseudo-terminal: the server builds the request from test variables bound under the program's
// names (its built-in table J of device type 200), the model unpacks it by its own row, answers
// from its own row, and the server unpacks the reply into the bound variables. Each value must
// arrive as it left: the two independent transcriptions of the layouts meet here. Table J
// cannot build 128 and 129 itself (it has no "ParamNumber"); the program reads the controller
// option through the command-128 parameter table, which is exchanged here too.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "JvpModel.h"
#include "JvpRows.h"
#include "PositionerServerFixture.h"
#include "TableWire.h"
#include "kv/hartsim/PackedAscii.h"
#include "kv/hartsim/SimDevice.h"

namespace kv::hartio::test {
namespace jvp_round_trip {

using table_wire::ExpectRowRoundTrip;
namespace table = kv::hartsim::table;

class JvpServerFixture : public positioner_server::PositionerServerFixture<kv::hartsim::JvpModel> {
protected:
    // As the program selects the tables at its start.
    void StartWith(const kv::hartsim::JvpOptions& options) {
        StartPositioner(kv::hartsim::JvpDeviceState(options, 0), options, 200, {8, 2, 1});
    }
};

// Request values that must be particular for the command to be carried out (the rest are
// patterns): the device's own tag, a valid date, the guard of 184, a known test type.
const table_wire::Overrides& JvpOverrides() {
    static const table_wire::Overrides kOverrides{
        {{6, "PollingAddress"}, {0}},
        {{11, "Tag"}, kv::hartsim::PackAscii("JVP", 8)},
        {{18, "Date"}, {13, 12, 126}},
        {{184, "Password"}, {0x53, 0x41}},
        {{195, "Type"}, {1}},
        {{195, "Speed"}, {0, 5}},
        {{252, "Address"}, {0x04, 0x00}},
    };
    return kOverrides;
}

kv::hartsim::JvpOptions ManualOptions() {
    kv::hartsim::JvpOptions options;
    options.mode = kv::hartsim::JvpModel::kManual;  // writes, set points and 138 allowed
    return options;
}

std::vector<std::uint8_t> JvpCommands() {
    std::vector<std::uint8_t> commands;
    for (const table::Row& row : kv::hartsim::jvp::Rows()) {
        if (row.number != 128 && row.number != 129) {
            commands.push_back(row.number);
        }
    }
    return commands;
}

class JvpRoundTripTest : public JvpServerFixture,
                         public ::testing::WithParamInterface<std::uint8_t> {};

TEST_P(JvpRoundTripTest, ValuesArriveAsTheyLeft) {
    StartWith(ManualOptions());
    const table::Row* row = m_model->Table().Find(GetParam(), table::kSetJ);
    ASSERT_NE(row, nullptr);
    ExpectRowRoundTrip(
        *m_server, [&](const auto& fn) { WithModel([&](auto& model) { fn(model.Table()); }); },
        *row, JvpOverrides(), m_bound);
}

INSTANTIATE_TEST_SUITE_P(Rows, JvpRoundTripTest, ::testing::ValuesIn(JvpCommands()),
                         [](const ::testing::TestParamInfo<std::uint8_t>& info) {
                             return "Command" + std::to_string(info.param);
                         });

class JvpControllerEnableTest : public JvpServerFixture,
                                public ::testing::WithParamInterface<bool> {};

// The program's HartCmd128 (128, 6) fills CtrlEnable with the controller option.
TEST_P(JvpControllerEnableTest, BlockParameter6FillsCtrlEnable) {
    kv::hartsim::JvpOptions options = ManualOptions();
    options.controller = GetParam();
    StartWith(options);
    std::uint8_t ctrlEnable = 0x5A;
    ASSERT_EQ(m_server->SetParamAddress("CtrlEnable", &ctrlEnable, 1), S_OK);
    CmdCtrlBlock read(1, 0);
    ASSERT_EQ(m_server->HartCmd128(128, 6, &read), S_OK);
    ASSERT_EQ(read.m_Status, 1);
    ASSERT_EQ((read.m_RspWord >> 8) & 0xFF, 0) << "response code of 128";
    EXPECT_EQ(ctrlEnable, GetParam() ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Option, JvpControllerEnableTest, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "WithController" : "Without");
});

// The program's runner probes a running procedure with the manual-mode command: through the
// server the busy answer arrives as bit 13 (0x2000) of the response word, and once the
// procedure is over the same probe is answered normally.
TEST_F(JvpServerFixture, TheRunnersProbeSeesBusyUntilTheProcedureEnds) {
    kv::hartsim::JvpOptions options;
    options.mode = kv::hartsim::JvpModel::kCalibrate;
    StartWith(options);
    float openStop = 100.0F;
    std::int16_t range = 0;
    float actual = 0.0F;
    ASSERT_EQ(m_server->SetParamAddress("OpenStopPercentage", &openStop, 4), S_OK);
    ASSERT_EQ(m_server->SetParamAddress("Range", &range, 2), S_OK);
    ASSERT_EQ(m_server->SetParamAddress("ActualPosition", &actual, 4), S_OK);
    CmdCtrlBlock start(1, 0);
    ASSERT_EQ(m_server->HartCmd(180, &start), S_OK);
    ASSERT_EQ((start.m_RspWord >> 8) & 0xFF, 0);
    CmdCtrlBlock busy(1, 0);
    ASSERT_EQ(m_server->HartCmd(135, &busy), S_OK);
    EXPECT_NE(busy.m_RspWord & 0x2000, 0);
    m_clock.Advance(std::chrono::seconds{13});
    CmdCtrlBlock done(1, 0);
    ASSERT_EQ(m_server->HartCmd(135, &done), S_OK);
    EXPECT_EQ(done.m_Status, 1);
    EXPECT_EQ((done.m_RspWord >> 8) & 0xFF, 0);
}

struct JvpRefusalCase {
    const char* name;
    std::uint8_t mode;  // at power-up
    std::uint8_t command;
    std::vector<std::uint8_t> data;  // sent raw
    std::uint8_t responseCode;
};

class JvpRefusalTest : public JvpServerFixture,
                       public ::testing::WithParamInterface<JvpRefusalCase> {};

// Requests the model cannot serve get a response code, never silence.
TEST_P(JvpRefusalTest, AnsweredWithItsCode) {
    const JvpRefusalCase& c = GetParam();
    kv::hartsim::JvpOptions options;
    options.mode = c.mode;
    StartWith(options);
    ExpectRawAnswer(c.command, c.data, c.responseCode);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, JvpRefusalTest,
    ::testing::Values(
        JvpRefusalCase{"ShortConfigWrite", 4, 165, {0, 0, 0}, 5},
        JvpRefusalCase{"ShortMemoryRead", 4, 252, {0x04}, 5},
        JvpRefusalCase{"UnknownCommand", 4, 230, {}, 64},
        JvpRefusalCase{"UnknownBlockParameter", 4, 128, {7, 1}, 2},
        JvpRefusalCase{"ConfigWriteWhileOperating", 3, 175, std::vector<std::uint8_t>(14, 0), 16},
        JvpRefusalCase{"SignatureStoreWithoutGuard", 4, 184, {0, 1}, 16},
        JvpRefusalCase{"TestOfUnknownType", 4, 195, {0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 3}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace jvp_round_trip
}  // namespace kv::hartio::test

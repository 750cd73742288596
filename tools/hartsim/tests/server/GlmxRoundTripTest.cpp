// Every command row of the simulated GLMX exchanged through the real server over a
// pseudo-terminal: the server builds the request from test variables bound under the program's
// names (its built-in table L of device type 100), the model unpacks it by its own row, answers
// from its own row, and the server unpacks the reply into the bound variables. Each value must
// arrive as it left: the two independent transcriptions of the layouts meet here. Also through
// the server: a short request, an unknown command and a write outside its mode get their codes,
// and the mode read shows 8 while a procedure runs.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BindingReset.h"
#include "GlmxModel.h"
#include "GlmxRows.h"
#include "SimLine.h"
#include "TableWire.h"
#include "kv/hartsim/PackedAscii.h"
#include "kv/hartsim/SimDevice.h"

namespace kv::hartio::test {
namespace glmx_round_trip {

using table_wire::ExpectRowRoundTrip;
namespace table = kv::hartsim::table;

class GlmxServerFixture : public SimLineTest {
protected:
    // A machine loaded by parallel sanitizer builds can hand a reply over later than the
    // server waits: the test tries more often than the program does.
    static constexpr int kGlmxConnectAttempts = 5;
    static constexpr int kGlmxTries = 6;

    void StartWith(const kv::hartsim::GlmxOptions& options) {
        kv::hartsim::DeviceState state = kv::hartsim::GlmxDeviceState(options, 0);
        state.coldStart = false;
        const std::size_t index = m_line.AddDevice(state);
        m_model = kv::hartsim::GlmxModel::Install(m_line, index, options);
        StartLine();
        ASSERT_EQ(m_server->SetRetryCount(kGlmxTries), S_OK);
        std::int16_t error = -9;
        std::int16_t status = 0;
        for (int attempt = 0; attempt < kGlmxConnectAttempts && error != 0; ++attempt) {
            ASSERT_EQ(m_server->Connect(&error, &status), S_OK);
        }
        ASSERT_EQ(error, 0);
        // As the program selects the tables at its start.
        ASSERT_EQ(m_server->SetDeviceType(100, 5, 1, 3), S_OK);
    }

    template <typename Fn>
    void WithModel(Fn fn) {
        m_line.EditDevice(0, [&](kv::hartsim::SimDevice&) { fn(*m_model); });
    }

    // Sends `command` with raw data; returns the response code.
    int SendRaw(std::uint8_t command, const std::vector<std::uint8_t>& data) {
        EXPECT_EQ(m_server->BuildCommand(command), S_OK);
        for (const std::uint8_t b : data) {
            EXPECT_EQ(m_server->AddChar(b), S_OK);
        }
        std::int16_t count = 0;
        std::int16_t error = -9;
        std::int16_t status = 0;
        EXPECT_EQ(m_server->SendCommand(&count, &error, &status), S_OK);
        return (status >> 8) & 0xFF;
    }

    BindingReset m_reset;
    std::shared_ptr<kv::hartsim::GlmxModel> m_model;
    std::map<std::string, std::vector<std::uint8_t>> m_bound;
};

// Request values that must be particular for the command to be carried out (the rest are
// patterns): a polling address the line takes, the device's own tag, a valid date, a memory
// address inside the image, a set point inside the limits.
const table_wire::Overrides& GlmxOverrides() {
    static const table_wire::Overrides kOverrides{
        {{6, "PollingAddress"}, {0}},
        {{11, "Tag"}, kv::hartsim::PackAscii("GLMX", 8)},
        {{18, "Date"}, {13, 12, 126}},
        {{172, "Address"}, {0x0F, 0x20}},
        {{191, "SPSet"}, {0x40, 0xE0, 0x00, 0x00}},  // 7.0
    };
    return kOverrides;
}

// The mode each row is sent in, as the program sends it: configuration writes in 5,
// calibration and trims in 6, the procedures and smoothing in 7, the rest in manual.
std::uint8_t GlmxModeFor(std::uint8_t command) {
    static const std::map<std::uint8_t, std::uint8_t> kModes{
        {133, 5}, {139, 5}, {141, 5}, {143, 5}, {145, 5}, {147, 5}, {153, 5}, {154, 5},
        {181, 5}, {183, 5}, {34, 6},  {36, 6},  {37, 6},  {40, 6},  {44, 6},  {45, 6},
        {46, 6},  {135, 6}, {137, 6}, {156, 6}, {201, 6}, {203, 6}, {207, 6}, {243, 6},
        {244, 6}, {245, 6}, {246, 6}, {247, 6}, {173, 7}, {174, 7}, {205, 7},
    };
    const auto it = kModes.find(command);
    return it == kModes.end() ? std::uint8_t{4} : it->second;
}

std::vector<std::uint8_t> GlmxCommands() {
    std::vector<std::uint8_t> commands;
    for (const table::Row& row : kv::hartsim::glmx::Rows()) {
        commands.push_back(row.number);
    }
    return commands;
}

class GlmxRoundTripTest : public GlmxServerFixture,
                          public ::testing::WithParamInterface<std::uint8_t> {};

TEST_P(GlmxRoundTripTest, ValuesArriveAsTheyLeft) {
    kv::hartsim::GlmxOptions options;
    options.mode = GlmxModeFor(GetParam());
    options.controllerOption = true;
    StartWith(options);
    const table::Row* row = m_model->Table().Find(GetParam(), table::kSetL);
    ASSERT_NE(row, nullptr);
    ExpectRowRoundTrip(
        *m_server, [&](const auto& fn) { WithModel([&](auto& model) { fn(model.Table()); }); },
        *row, GlmxOverrides(), m_bound);
}

INSTANTIATE_TEST_SUITE_P(Rows, GlmxRoundTripTest, ::testing::ValuesIn(GlmxCommands()),
                         [](const ::testing::TestParamInfo<std::uint8_t>& info) {
                             return "Command" + std::to_string(info.param);
                         });

// Through the server: the mode read answers 8 while the autotune runs, and once it is over the
// Running Procedure's probe (163) is accepted and the device is in manual mode. (The busy
// answer itself is pinned on the line in GlmxModelTest: the server repeats a busy request on
// its own, so what a caller sees of it depends on its retry timing.)
TEST_F(GlmxServerFixture, ModeReadShows8UntilTheProcedureEnds) {
    kv::hartsim::GlmxOptions options;
    options.mode = kv::hartsim::GlmxModel::kDiagnostic;
    StartWith(options);
    std::uint8_t mode = 0;
    ASSERT_EQ(m_server->SetParamAddress("Mode", &mode, 1), S_OK);
    CmdCtrlBlock start(1, 0);
    ASSERT_EQ(m_server->HartCmd(174, &start), S_OK);
    ASSERT_EQ((start.m_RspWord >> 8) & 0xFF, 0);
    CmdCtrlBlock read(1, 0);
    ASSERT_EQ(m_server->HartCmd(160, &read), S_OK);
    EXPECT_EQ((read.m_RspWord >> 8) & 0xFF, 0);
    EXPECT_EQ(mode, 8);
    m_clock.Advance(std::chrono::seconds{20});
    CmdCtrlBlock done(1, 0);
    ASSERT_EQ(m_server->HartCmd(163, &done), S_OK);
    EXPECT_EQ(done.m_Status, 1);
    EXPECT_EQ((done.m_RspWord >> 8) & 0xFF, 0);
    m_clock.Advance(std::chrono::seconds{1});
    CmdCtrlBlock after(1, 0);
    ASSERT_EQ(m_server->HartCmd(160, &after), S_OK);
    EXPECT_EQ(mode, 4);
}

struct GlmxRefusalCase {
    const char* name;
    std::uint8_t mode;  // at power-up
    std::uint8_t command;
    std::vector<std::uint8_t> data;  // sent raw
    int responseCode;
};

class GlmxRefusalTest : public GlmxServerFixture,
                        public ::testing::WithParamInterface<GlmxRefusalCase> {};

// Requests the model cannot serve get a response code, never silence.
TEST_P(GlmxRefusalTest, AnsweredWithItsCode) {
    const GlmxRefusalCase& c = GetParam();
    kv::hartsim::GlmxOptions options;
    options.mode = c.mode;
    StartWith(options);
    EXPECT_EQ(SendRaw(c.command, c.data), c.responseCode);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, GlmxRefusalTest,
    ::testing::Values(GlmxRefusalCase{"ShortConfigWrite", 5, 139, {0, 0}, 5},
                      GlmxRefusalCase{"ShortMemoryRead", 4, 172, {0x0F}, 5},
                      GlmxRefusalCase{"UnknownCommand", 4, 230, {}, 64},
                      GlmxRefusalCase{"ConfigWriteWhileOperating", 3, 139, {0, 0, 0, 0}, 16},
                      GlmxRefusalCase{"SmoothingOutsideDiagnostic", 6, 205,
                                      std::vector<std::uint8_t>(10, 0), 16}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace glmx_round_trip
}  // namespace kv::hartio::test

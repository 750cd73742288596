// Every command row of the simulated JVP2 and every block parameter of 128/129, exchanged through
// the real server over a pseudo-terminal: the server builds the request from test variables
// bound under the program's names (its built-in table of device type 201), the model unpacks it
// by its own row, answers from its own row, and the server unpacks the reply into the bound
// variables. Each value must arrive as it left: the two independent transcriptions of the
// layouts meet here.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Jvp2Model.h"
#include "Jvp2Rows.h"
#include "Jvp2ServerFixture.h"
#include "TableWire.h"
#include "kv/hartsim/PackedAscii.h"
#include "kv/hartsim/SimDevice.h"

namespace kv::hartio::test {
namespace jvp2_round_trip {

using jvp2_server::Jvp2ServerFixture;
using table_wire::ExpectRowRoundTrip;
using table_wire::Pattern;
using table_wire::ToBound;
using table_wire::ToWire;
using table_wire::Wire;
namespace table = kv::hartsim::table;

struct Jvp2RowCase {
    std::uint8_t command;
    table::RowSet set;  // K0: firmware 1.2.0, K4: 1.2.4
};

// Request values that must be particular for the command to be carried out (the rest are
// patterns): the device's own tag, a block parameter and a memory window that exist.
const table_wire::Overrides& Jvp2Overrides() {
    static const table_wire::Overrides kOverrides{
        {{6, "PollingAddress"}, {0}},
        {{11, "Tag"}, kv::hartsim::PackAscii("JVP2", 8)},
        {{18, "Date"}, {13, 12, 126}},
        {{128, "ParamNumber"}, {15}},
        {{128, "ByteCount"}, {21}},
        {{129, "ParamNumber"}, {19}},
        {{184, "Curve"}, {1}},
        {{192, "Curve"}, {2}},
        {{195, "Type"}, {1}},
        {{195, "Param"}, {0, 5}},
        {{248, "ByteCount"}, {4}},
        {{248, "Address"}, {0x20, 0x00}},
        {{252, "Address"}, {0x0E, 0x00}},
    };
    return kOverrides;
}

kv::hartsim::Jvp2Options OptionsFor(table::RowSet set) {
    kv::hartsim::Jvp2Options options;
    options.firmware = set == table::kSetK0 ? std::array<std::uint8_t, 3>{1, 2, 0}
                                            : std::array<std::uint8_t, 3>{1, 2, 4};
    options.mode = kv::hartsim::Jvp2Model::kSetup;  // configuration and set points allowed
    return options;
}

// Each row under the newest firmware; the rows it lays out anew also under the oldest.
std::vector<Jvp2RowCase> Jvp2Rows() {
    std::vector<Jvp2RowCase> cases;
    for (const table::Row& row : kv::hartsim::jvp2::Rows()) {
        cases.push_back(
            {row.number, (row.sets & table::kSetK4) != 0 ? table::kSetK4 : table::kSetK0});
    }
    return cases;
}

class Jvp2RoundTripTest : public Jvp2ServerFixture,
                          public ::testing::WithParamInterface<Jvp2RowCase> {};

TEST_P(Jvp2RoundTripTest, ValuesArriveAsTheyLeft) {
    const Jvp2RowCase c = GetParam();
    StartWith(OptionsFor(c.set));
    const table::Row* row = m_model->Table().Find(c.command, c.set);
    ASSERT_NE(row, nullptr);
    ExpectRowRoundTrip(
        *m_server, [&](const auto& fn) { WithModel([&](auto& model) { fn(model.Table()); }); },
        *row, Jvp2Overrides(), m_bound);
}

INSTANTIATE_TEST_SUITE_P(Rows, Jvp2RoundTripTest, ::testing::ValuesIn(Jvp2Rows()),
                         [](const ::testing::TestParamInfo<Jvp2RowCase>& info) {
                             return "Command" + std::to_string(info.param.command) +
                                    (info.param.set == table::kSetK0 ? "K0" : "K4");
                         });

class Jvp2BlockRoundTripTest : public Jvp2ServerFixture,
                               public ::testing::WithParamInterface<kv::hartsim::jvp2::BlockParam> {
};

// A block parameter written with 129 (HartCmd128) arrives in the model's names in order; read
// back with 128 the server puts the model's values into the bound variables.
TEST_P(Jvp2BlockRoundTripTest, WrittenAndReadBackThroughTheBlockCommands) {
    const kv::hartsim::jvp2::BlockParam& param = GetParam();
    StartWith(OptionsFor(table::kSetK4));
    const auto& table = m_model->Table();
    std::map<std::string, Wire> sent;
    Wire expected{param.number};
    for (const std::string_view n : param.values) {
        if (n.empty()) {
            break;
        }
        const std::string name(n);
        const std::uint8_t code = table.TypeOf(name);
        if (!sent.contains(name)) {
            sent[name] = Pattern(name, code, table.Bytes(name).size());
            m_bound[name] = ToBound(code, sent[name]);
        }
        expected.insert(expected.end(), sent[name].begin(), sent[name].end());
    }
    for (auto& [name, bytes] : m_bound) {
        ASSERT_EQ(m_server->SetParamAddress(name, bytes.data(), bytes.size()), S_OK) << name;
    }
    CmdCtrlBlock write(1, 0);
    ASSERT_EQ(m_server->HartCmd128(129, param.number, &write), S_OK);
    ASSERT_EQ(write.m_Status, 1);
    ASSERT_EQ((write.m_RspWord >> 8) & 0xFF, 0) << "response code of 129";
    // The request as it reached the line: its data are the number and the values.
    bool seen = false;
    for (const auto& frame : Received()) {
        const auto at = std::ranges::find_if(frame, [](std::uint8_t b) { return b != 0xFF; });
        const auto delimiter = static_cast<std::size_t>(at - frame.begin());
        if (delimiter + 8 < frame.size() && frame[delimiter + 6] == 129) {
            const Wire data(frame.begin() + static_cast<std::ptrdiff_t>(delimiter + 8),
                            frame.end() - 1);
            EXPECT_EQ(data, expected);
            seen = true;
        }
    }
    EXPECT_TRUE(seen);

    for (auto& [name, bytes] : m_bound) {
        std::ranges::fill(bytes, 0);
    }
    CmdCtrlBlock read(1, 0);
    ASSERT_EQ(m_server->HartCmd128(128, param.number, &read), S_OK);
    ASSERT_EQ(read.m_Status, 1);
    ASSERT_EQ((read.m_RspWord >> 8) & 0xFF, 0) << "response code of 128";
    WithModel([&](kv::hartsim::Jvp2Model& model) {
        for (const auto& [name, wire] : sent) {
            SCOPED_TRACE("read " + name);
            const Wire held = model.Table().Bytes(name);
            EXPECT_EQ(ToWire(table.TypeOf(name), m_bound[name], held.size()), held);
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Parameters, Jvp2BlockRoundTripTest,
                         ::testing::ValuesIn(kv::hartsim::jvp2::BlockParams().begin(),
                                             kv::hartsim::jvp2::BlockParams().end()),
                         [](const auto& info) {
                             return "Param" + std::to_string(info.param.number) +
                                    std::string(info.param.description);
                         });

struct Jvp2RefusalCase {
    const char* name;
    std::uint8_t command;
    std::vector<std::uint8_t> data;  // sent raw
    std::uint8_t responseCode;
};

class Jvp2RefusalTest : public Jvp2ServerFixture,
                        public ::testing::WithParamInterface<Jvp2RefusalCase> {};

// Requests the model cannot serve get a response code, never silence.
TEST_P(Jvp2RefusalTest, AnsweredWithItsCode) {
    const Jvp2RefusalCase& c = GetParam();
    StartWith(OptionsFor(table::kSetK4));
    ExpectRawAnswer(c.command, c.data, c.responseCode);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, Jvp2RefusalTest,
    ::testing::Values(Jvp2RefusalCase{"ShortConfigWrite", 165, {0, 0, 0}, 5},
                      Jvp2RefusalCase{"ShortMemoryRead", 252, {0x34}, 5},
                      Jvp2RefusalCase{"UnknownCommand", 230, {}, 64},
                      Jvp2RefusalCase{"UnknownBlockParameter", 128, {89, 4}, 2},
                      Jvp2RefusalCase{"BlockWriteShort", 129, {19, 0x42}, 5},
                      Jvp2RefusalCase{
                          "StepOfUnknownType", 195, {0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 3}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace jvp2_round_trip
}  // namespace kv::hartio::test

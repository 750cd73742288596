// Every command row of the simulated JVP II XR, in each row set it belongs to, exchanged through
// the real server over a pseudo-terminal: the server builds the request from test variables
// bound under the program's names (its built-in table), the model unpacks it by its own row,
// answers from its own row, and the server unpacks the reply into the bound variables. Each
// value must arrive as it left: the two independent transcriptions of the layouts meet here.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Jvp2XrModel.h"
#include "Jvp2XrRows.h"
#include "Jvp2XrServerFixture.h"
#include "TableWire.h"
#include "KvMemoryLayout.h"
#include "kv/hartsim/PackedAscii.h"
#include "kv/hartsim/SimDevice.h"

namespace kv::hartio::test {
namespace jvp2xr_round_trip {

using jvp2xr_server::Jvp2XrServerFixture;

using table_wire::ExpectRowRoundTrip;
using table_wire::Wire;

struct RoundTripCase {
    std::uint8_t command;
    std::uint8_t revision;  // 5: row set G5, 6: G6
};

// Request values that must be particular for the command to be carried out (the rest are
// patterns): the device's own tag, a memory window that exists, a revision that keeps the set.
const table_wire::Overrides& Overrides() {
    static const table_wire::Overrides kOverrides{
        {{6, "PollingAddress"}, {0}},
        {{6, "LoopCurrentMode"}, {1}},
        {{11, "Tag"}, kv::hartsim::PackAscii("JVP2XR", 8)},
        {{18, "Date"}, {13, 12, 126}},
        {{129, "Address"}, {0, 0}},
        {{129, "Type"}, {130}},
        {{130, "Address"}, {0x02, 0x00}},
        {{130, "Type"}, {130}},
        {{130, "ByteCount"}, {4}},
        {{135, "WriteMode"}, {0}},
        {{138, "ClearFaultsFlag"}, {1}},
        {{155, "Type"}, {1}},
        {{176, "BufferID"}, {0}},
        {{176, "BuffReadTag"}, {1}},
        {{184, "Curve"}, {2}},
        {{190, "DiagTest"}, {2}},
        {{192, "Curve"}, {1}},
        {{108, "BurstCmd"}, {1}},
        {{109, "BurstMode"}, {0}},
    };
    return kOverrides;
}

std::vector<RoundTripCase> AllRows() {
    std::vector<RoundTripCase> cases;
    for (const kv::hartsim::table::Row& row : kv::hartsim::jvp2xr::Rows()) {
        for (const auto& [set, revision] :
             {std::pair{kv::hartsim::table::kSetG5, 5}, std::pair{kv::hartsim::table::kSetG6, 6}}) {
            if ((row.sets & set) != 0) {
                cases.push_back({row.number, static_cast<std::uint8_t>(revision)});
            }
        }
    }
    return cases;
}

class Jvp2XrRoundTripTest : public Jvp2XrServerFixture,
                            public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(Jvp2XrRoundTripTest, ValuesArriveAsTheyLeft) {
    const RoundTripCase c = GetParam();
    StartModel(c.revision);
    const auto set = c.revision >= 6 ? kv::hartsim::table::kSetG6 : kv::hartsim::table::kSetG5;
    const kv::hartsim::table::Row* row = m_model->Table().Find(c.command, set);
    ASSERT_NE(row, nullptr);
    ExpectRowRoundTrip(
        *m_server,
        [&](const auto& fn) {
            m_line.EditDevice(0, [&](kv::hartsim::SimDevice&) { fn(m_model->Table()); });
        },
        *row, Overrides(), m_bound);
}

struct MemoryViaServerCase {
    const char* name;
    bool guarded;
    bool crcError;
};

class Jvp2XrMemoryViaServerTest : public Jvp2XrServerFixture,
                                  public ::testing::WithParamInterface<MemoryViaServerCase> {};

// The first records of the layout (the layout record, records 1 and 2 and their mirrors), read as
// the programs' backup does: 129 windows of 22 bytes bound under the table names. Their CRCs
// check unless the device reports a checksum error (record 2 is spoiled), which then also shows
// in FaultCode4 bit 0.
TEST_P(Jvp2XrMemoryViaServerTest, TheRecordsReadThroughTheServerAndTheirCrcsCheck) {
    const MemoryViaServerCase& c = GetParam();
    kv::hartsim::Jvp2XrOptions options;
    options.guardedMemory = c.guarded;
    options.memoryChecksumError = c.crcError;
    StartWith(options);
    std::uint16_t address = 0;
    std::uint8_t type = 130;
    std::array<std::uint8_t, 24> data{};
    std::uint8_t fault4 = 0;
    ASSERT_EQ(m_server->SetParamAddress("Address", &address, sizeof address), S_OK);
    ASSERT_EQ(m_server->SetParamAddress("Type", &type, sizeof type), S_OK);
    ASSERT_EQ(m_server->SetParamAddress("Data24", data.data(), data.size()), S_OK);
    ASSERT_EQ(m_server->SetParamAddress("FaultCode4", &fault4, sizeof fault4), S_OK);
    std::vector<std::uint8_t> image;
    for (address = 0; address < 66; address += 22) {
        CmdCtrlBlock block(1, 0);
        ASSERT_EQ(m_server->HartCmd(129, &block), S_OK);
        ASSERT_EQ(block.m_Status, 1);
        EXPECT_EQ(data[0] << 8 | data[1], address);
        image.insert(image.end(), data.begin() + 2, data.end());
    }
    // Version 7 of the "KV" family (firmware 3.3.0): 07 00 56 4B, then the CRC little-endian.
    ASSERT_GE(image.size(), 66u);
    EXPECT_EQ(std::vector<std::uint8_t>(image.begin(), image.begin() + 4),
              (std::vector<std::uint8_t>{7, 0, 'V', 'K'}));
    const auto records = kv::hartsim::kvmemory::Records({kv::hartsim::kvmemory::Family::Kv, 7});
    ASSERT_TRUE(records.has_value());
    for (std::size_t n = 0; n < 3; ++n) {
        SCOPED_TRACE("record " + std::to_string(n));
        const auto r = records->at(n);
        ASSERT_LE(r.offset + 2 * r.length, image.size());
        const bool sound = n != 2 || !c.crcError;
        EXPECT_EQ(kv::hartsim::kvmemory::RecordChecks(image, r), sound);
        EXPECT_EQ(kv::hartsim::kvmemory::RecordChecks(image, {r.offset + r.length, r.length}),
                  sound);
    }
    type = 131;
    address = 0;
    CmdCtrlBlock identity(1, 0);
    ASSERT_EQ(m_server->HartCmd(129, &identity), S_OK);
    EXPECT_EQ(data[0] << 8 | data[1], c.guarded ? 0xBEEB : 0x0001);
    CmdCtrlBlock status(1, 0);
    ASSERT_EQ(m_server->HartCmd(136, &status), S_OK);
    EXPECT_EQ((fault4 & 0x01) != 0, c.crcError);
}

INSTANTIATE_TEST_SUITE_P(Variants, Jvp2XrMemoryViaServerTest,
                         ::testing::Values(MemoryViaServerCase{"Sound", false, false},
                                           MemoryViaServerCase{"Guarded", true, false},
                                           MemoryViaServerCase{"ChecksumError", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

class Jvp2XrServerFaultsTest : public Jvp2XrServerFixture {};

// A lost request and a reply cut short are tried again by the server: the autotune runs, and
// after its time 251 reports it done and the new PID values read back.
TEST_F(Jvp2XrServerFaultsTest, AutotuneStartsThroughLostAndCutRepliesAndFinishes) {
    kv::hartsim::Jvp2XrOptions options;
    options.mode = 0;
    StartWith(options);
    float supply = 30.0F;
    std::uint8_t busy = 0;
    std::int16_t p = 0;
    std::uint8_t aggressiveness = 2;
    std::uint8_t tune1 = 0;
    std::int16_t tune2 = 0;
    float tune3 = 0.0F;
    float tune4 = 0.0F;
    ASSERT_EQ(m_server->SetParamAddress("SupplyPres", &supply, sizeof supply), S_OK);
    ASSERT_EQ(m_server->SetParamAddress("Aggressiveness", &aggressiveness, 1), S_OK);
    ASSERT_EQ(m_server->SetParamAddress("TuneParameter1", &tune1, 1), S_OK);
    ASSERT_EQ(m_server->SetParamAddress("TuneParameter2", &tune2, sizeof tune2), S_OK);
    ASSERT_EQ(m_server->SetParamAddress("TuneParameter3", &tune3, sizeof tune3), S_OK);
    ASSERT_EQ(m_server->SetParamAddress("TuneParameter4", &tune4, sizeof tune4), S_OK);
    ASSERT_EQ(m_server->SetParamAddress("BusyFlag", &busy, sizeof busy), S_OK);
    ASSERT_EQ(m_server->SetParamAddress("P", &p, sizeof p), S_OK);
    CmdCtrlBlock before(1, 0);
    ASSERT_EQ(m_server->HartCmd(216, &before), S_OK);
    const std::int16_t oldP = p;

    m_line.ScriptFaults(0, {kv::hartsim::Fault{kv::hartsim::FaultKind::NoReply},
                            kv::hartsim::Fault{kv::hartsim::FaultKind::CutShort}});
    CmdCtrlBlock tune(1, 0);
    ASSERT_EQ(m_server->HartCmd(189, &tune), S_OK);
    ASSERT_EQ(tune.m_Status, 1);
    std::size_t tries = 0;
    for (const auto& frame : Received()) {
        const auto at = std::ranges::find_if(frame, [](std::uint8_t b) { return b != 0xFF; });
        const std::size_t delimiter = static_cast<std::size_t>(at - frame.begin());
        tries += delimiter + 6 < frame.size() && frame[delimiter + 6] == 189 ? 1 : 0;
    }
    EXPECT_GE(tries, 2u);  // the cut reply's request and the one answered in full
    // The fake clock runs freely while the server is idle, so the tuning may already be over
    // at the next request: only its end is certain.
    m_clock.Advance(std::chrono::seconds{25});
    CmdCtrlBlock done(1, 0);
    ASSERT_EQ(m_server->HartCmd(251, &done), S_OK);
    EXPECT_EQ(busy, 0);
    CmdCtrlBlock after(1, 0);
    ASSERT_EQ(m_server->HartCmd(216, &after), S_OK);
    EXPECT_NE(p, oldP);
}

INSTANTIATE_TEST_SUITE_P(Rows, Jvp2XrRoundTripTest, ::testing::ValuesIn(AllRows()),
                         [](const ::testing::TestParamInfo<RoundTripCase>& info) {
                             return "Command" + std::to_string(info.param.command) + "G" +
                                    std::to_string(info.param.revision);
                         });

}  // namespace jvp2xr_round_trip
}  // namespace kv::hartio::test

// Every command row of the simulated JVP II XR, in each row set it belongs to, exchanged through
// the real server over a pseudo-terminal: the server builds the request from test variables
// bound under the program's names (its built-in table), the model unpacks it by its own row,
// answers from its own row, and the server unpacks the reply into the bound variables. Each
// value must arrive as it left: the two independent transcriptions of the layouts meet here.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Jvp2XrModel.h"
#include "Jvp2XrRows.h"
#include "Jvp2XrServerFixture.h"
#include "KvMemoryLayout.h"
#include "kv/hartsim/PackedAscii.h"
#include "kv/hartsim/SimDevice.h"

namespace kv::hartio::test {
namespace jvp2xr_round_trip {

using jvp2xr_server::Jvp2XrServerFixture;

using Wire = std::vector<std::uint8_t>;

struct RoundTripCase {
    std::uint8_t command;
    std::uint8_t revision;  // 5: row set G5, 6: G6
};

// Request values that must be particular for the command to be carried out (the rest are
// patterns): the device's own tag, a memory window that exists, a revision that keeps the set.
const std::map<std::pair<int, std::string>, Wire>& Overrides() {
    static const std::map<std::pair<int, std::string>, Wire> kOverrides{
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

// A pattern value of a parameter in wire form: packable letters for texts, plain floats for
// floats, distinct bytes otherwise.
Wire Pattern(const std::string& name, std::uint8_t code, std::size_t size) {
    const std::size_t seed = std::hash<std::string>{}(name);
    if (code >= 200) {
        std::string text;
        for (std::size_t i = 0; i < static_cast<std::size_t>(code - 200); ++i) {
            text += static_cast<char>('A' + (seed + i) % 26);
        }
        return kv::hartsim::PackAscii(text, text.size());
    }
    if (code == 4) {
        const auto bits = std::bit_cast<std::uint32_t>(12.5F + static_cast<float>(seed % 100));
        return {static_cast<std::uint8_t>(bits >> 24), static_cast<std::uint8_t>(bits >> 16),
                static_cast<std::uint8_t>(bits >> 8), static_cast<std::uint8_t>(bits)};
    }
    Wire wire(size);
    for (std::size_t i = 0; i < size; ++i) {
        wire[i] = static_cast<std::uint8_t>(seed + 7 * i + 1);
    }
    return wire;
}

// The program's variable for a parameter of type `code` (its memory as the server sees it).
std::size_t BoundSize(std::uint8_t code, std::size_t wireSize) {
    if (code >= 200) {
        return code - 200 + 1;
    }
    if (code >= 150) {
        return wireSize;
    }
    if (code >= 100) {
        return wireSize;
    }
    switch (code & 7) {
        case 1:
            return 1;
        case 2:
            return 2;
        default:
            return 4;
    }
}

std::uint32_t BigEndian(const Wire& wire) {
    std::uint32_t v = 0;
    for (const std::uint8_t b : wire) {
        v = v << 8 | b;
    }
    return v;
}

Wire ToBig(std::uint32_t v, std::size_t size) {
    Wire wire(size);
    for (std::size_t i = size; i-- > 0;) {
        wire[i] = static_cast<std::uint8_t>(v);
        v >>= 8;
    }
    return wire;
}

// Wire form -> the program's variable.
std::vector<std::uint8_t> ToBound(std::uint8_t code, const Wire& wire) {
    std::vector<std::uint8_t> bound(BoundSize(code, wire.size()), 0);
    if (code >= 200) {
        const std::string text = kv::hartsim::UnpackAscii(wire);
        std::memcpy(bound.data(), text.data(), text.size());
    } else if (code >= 150) {
        for (std::size_t i = 0; i + 1 < wire.size(); i += 2) {
            const auto w = static_cast<std::uint16_t>(wire[i] << 8 | wire[i + 1]);
            std::memcpy(bound.data() + i, &w, 2);
        }
    } else if (code >= 100) {
        bound = wire;
    } else if (bound.size() == 1) {
        bound[0] = wire.at(0);
    } else if (bound.size() == 2) {
        const auto w = static_cast<std::uint16_t>(BigEndian(wire));
        std::memcpy(bound.data(), &w, 2);
    } else {
        const std::uint32_t v = BigEndian(wire);
        std::memcpy(bound.data(), &v, 4);
    }
    return bound;
}

// The program's variable -> wire form of `size` bytes.
Wire ToWire(std::uint8_t code, const std::vector<std::uint8_t>& bound, std::size_t size) {
    if (code >= 200) {
        const std::string text(reinterpret_cast<const char*>(bound.data()));
        return kv::hartsim::PackAscii(text, code - 200);
    }
    if (code >= 150) {
        Wire wire;
        for (std::size_t i = 0; i + 1 < bound.size(); i += 2) {
            std::uint16_t w = 0;
            std::memcpy(&w, bound.data() + i, 2);
            wire.push_back(static_cast<std::uint8_t>(w >> 8));
            wire.push_back(static_cast<std::uint8_t>(w));
        }
        return wire;
    }
    if (code >= 100) {
        return bound;
    }
    if (bound.size() == 1) {
        return {bound[0]};
    }
    if (bound.size() == 2) {
        std::uint16_t w = 0;
        std::memcpy(&w, bound.data(), 2);
        return ToBig(w, size);
    }
    std::uint32_t v = 0;
    std::memcpy(&v, bound.data(), 4);
    return ToBig(v, size);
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
    const auto& table = m_model->Table();

    std::map<std::string, Wire> sent;
    for (const std::string_view n : row->request) {
        if (n.empty()) {
            break;
        }
        const std::string name(n);
        const std::uint8_t code = table.TypeOf(name);
        const std::size_t size = table.Bytes(name).size();
        const auto it = Overrides().find({c.command, name});
        sent[name] = it != Overrides().end() ? it->second : Pattern(name, code, size);
        m_bound[name] = ToBound(code, sent[name]);
    }
    // Stored reply values get patterns too, so that a reply the server reads short or shifted
    // cannot pass as zeros meeting zeros.
    std::map<std::string, Wire> stored;
    for (const std::string_view n : row->reply) {
        if (n.empty()) {
            break;
        }
        const std::string name(n);
        const std::uint8_t code = table.TypeOf(name);
        if (!m_bound.contains(name)) {
            m_bound[name].assign(BoundSize(code, table.Bytes(name).size()), 0);
            stored[name] = Pattern(name + "#reply", code, table.Bytes(name).size());
        }
    }
    m_line.EditDevice(0, [&](kv::hartsim::SimDevice&) {
        for (const auto& [name, wire] : stored) {
            m_model->Table().SetBytes(name, wire);
        }
    });
    for (auto& [name, bytes] : m_bound) {
        ASSERT_EQ(m_server->SetParamAddress(name, bytes.data(), bytes.size()), S_OK) << name;
    }

    CmdCtrlBlock block(1, 0);
    ASSERT_EQ(m_server->HartCmd(c.command, &block), S_OK);
    ASSERT_EQ(block.m_Status, 1);
    ASSERT_EQ((block.m_RspWord >> 8) & 0xFF, 0) << "response code";

    const auto [request, reply] = LastExchange();
    for (const auto& [name, wire] : sent) {
        SCOPED_TRACE("request " + name);
        ASSERT_TRUE(request.contains(name));
        EXPECT_EQ(request.at(name), wire);
    }
    for (const std::string_view n : row->reply) {
        if (n.empty()) {
            break;
        }
        const std::string name(n);
        SCOPED_TRACE("reply " + name);
        ASSERT_TRUE(reply.contains(name));
        const std::uint8_t code = table.TypeOf(name);
        EXPECT_EQ(ToWire(code, m_bound[name], reply.at(name).size()), reply.at(name));
    }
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

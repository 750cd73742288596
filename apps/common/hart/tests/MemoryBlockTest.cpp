// The one Read Memory block reader and the cursor over a recording's blocks: the cursor's values
// across blocks, its skip and its end; the reader through the real server on a pseudo-terminal
// from the simulated JVP2 and JVP, a block read whole and each way a read fails (cut short by
// the device, refused, busy, lost, from the wrong address), each followed by a good read.
#include "hart/MemoryBlock.h"
#include "hart/MemoryBlockCursor.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "Jvp2Model.h"
#include "JvpModel.h"
#include "SimulatedLineFixture.h"
#include "kv/hartio/IKVHartIO.h"
#include "kv/hartsim/FaultInjector.h"

namespace kv::appkit::memory_block_test {
namespace {

using kv::hartsim::Fault;
using kv::hartsim::FaultKind;

// ---- the cursor ------------------------------------------------------------------------------

// Blocks whose bytes count up from the block's number x 24; the blocks asked for are kept, and
// one block can be lost. Each cursor gets its source as a temporary: it keeps its own copy (a
// cursor that kept a reference would read a gone function, which ASan reports).
struct CountingBlocks {
    std::vector<int> asked;
    std::optional<int> lost;

    MemoryBlockSource Source() {
        return [this](int block) -> std::optional<MemoryBlock> {
            asked.push_back(block);
            if (lost == block) {
                return std::nullopt;
            }
            MemoryBlock data{};
            for (std::size_t i = 0; i < data.size(); ++i) {
                data[i] = static_cast<std::uint8_t>(block * 24 + static_cast<int>(i));
            }
            return data;
        };
    }
};

TEST(MemoryBlockCursorTest, ReadsBigEndianValuesBlockAfterBlockAsTheyAreReached) {
    CountingBlocks blocks;
    MemoryBlockCursor cursor(blocks.Source(), 2, 10);
    EXPECT_TRUE(blocks.asked.empty()) << "nothing is read before a value is asked for";
    EXPECT_EQ(cursor.Int2(), std::int16_t{0x3031});
    const std::optional<float> value = cursor.Float();
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(std::bit_cast<std::uint32_t>(*value), 0x32333435U);
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(cursor.Int2().has_value());
    }
    // Block 2's last word, then block 3's first; a negative word keeps its sign.
    EXPECT_EQ(cursor.Int2(), std::int16_t{0x4647});
    EXPECT_EQ(blocks.asked, std::vector<int>{2});
    EXPECT_EQ(cursor.Int2(), std::int16_t{0x4849});
    EXPECT_EQ(blocks.asked, (std::vector<int>{2, 3}));
    CountingBlocks high;
    MemoryBlockCursor signedCursor(high.Source(), 6, 10);
    EXPECT_EQ(signedCursor.Int2(), static_cast<std::int16_t>(0x9091));
}

TEST(MemoryBlockCursorTest, AValueThatDoesNotFitInTheBlockStartsTheNext) {
    CountingBlocks blocks;
    MemoryBlockCursor cursor(blocks.Source(), 0, 10);
    ASSERT_TRUE(cursor.Skip(22));
    const std::optional<float> value = cursor.Float();
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(std::bit_cast<std::uint32_t>(*value), 0x18191A1BU) << "block 1's first bytes";
}

TEST(MemoryBlockCursorTest, SkipReadsTheBlocksItPassesOver) {
    CountingBlocks blocks;
    MemoryBlockCursor cursor(blocks.Source(), 33, 100);
    ASSERT_TRUE(cursor.Skip(24));
    EXPECT_EQ(blocks.asked, std::vector<int>{33});
    EXPECT_EQ(cursor.Int2(), static_cast<std::int16_t>((34 * 24 % 256) << 8 | (34 * 24 + 1) % 256));
    EXPECT_EQ(blocks.asked, (std::vector<int>{33, 34}));
}

TEST(MemoryBlockCursorTest, NothingComesAfterALostBlockOrPastTheEnd) {
    CountingBlocks blocks;
    blocks.lost = 1;
    MemoryBlockCursor cursor(blocks.Source(), 0, 10);
    ASSERT_TRUE(cursor.Skip(24));
    EXPECT_EQ(cursor.Int2(), std::nullopt);
    EXPECT_EQ(cursor.Float(), std::nullopt);
    EXPECT_FALSE(cursor.Skip(2));
    EXPECT_EQ(blocks.asked, (std::vector<int>{0, 1})) << "nothing asked after the lost block";

    CountingBlocks top;
    MemoryBlockCursor last(top.Source(), 8, 9);
    EXPECT_TRUE(last.Skip(24));
    EXPECT_EQ(last.Int2(), std::nullopt);
    EXPECT_EQ(top.asked, std::vector<int>{8}) << "no block at or above the end";

    MemoryBlockCursor empty(MemoryBlockSource{}, 0, 10);
    EXPECT_EQ(empty.Int2(), std::nullopt);
}

// ---- the reader on the line ------------------------------------------------------------------

// What a test does to a simulated positioner: cut its Read Memory replies to n data bytes, put
// bytes into its memory. Called only while the line is held (EditDevice) or before it starts.
struct InstalledModel {
    std::function<void(std::size_t)> cut;
    std::function<void(std::size_t, const std::vector<std::uint8_t>&)> write;
};

// A positioner of `Model` at polling address 0 of `line`.
template <class Model, class Options>
InstalledModel InstallModel(kv::hartsim::LineSimulator& line, const Options& options,
                            kv::hartsim::DeviceState state) {
    line.AddDevice(std::move(state));
    std::shared_ptr<Model> model = Model::Install(line, 0, options);
    return {[model](std::size_t bytes) { model->SetMemoryReplyBytes(bytes); },
            [model](std::size_t address, const std::vector<std::uint8_t>& bytes) {
                model->WriteMemory(address, bytes);
            }};
}

// A simulated positioner with the memory 252 reads.
struct ModelCase {
    const char* name;
    std::uint16_t address;  // a block of its recording memory
    std::function<InstalledModel(kv::hartsim::LineSimulator&)> install;
};

// What the device does to a read: a fault on every try of the server, or replies cut to
// `replyBytes` data bytes; `length` bytes asked for.
struct ReadCase {
    const char* name;
    Fault fault;
    std::size_t replyBytes = kMemoryBlockBytes;
    std::size_t length = kMemoryBlockBytes;
    bool read = false;
    const char* why = "";  // the failure's end
};

const ReadCase kReads[] = {
    {"Answered", Fault{}, kMemoryBlockBytes, kMemoryBlockBytes, true},
    {"ShortButCoversTheBytesAsked", Fault{}, 10, 8, true},
    {"Short", Fault{}, 10, kMemoryBlockBytes, false, "the reply held fewer than 24 bytes."},
    {"ShortOfTheBytesAsked", Fault{}, 7, 8, false, "the reply held fewer than 8 bytes."},
    {"ResponseCode", Fault{FaultKind::ResponseCode, 2, 0}},
    {"Busy", Fault{FaultKind::Busy}},
    {"NoReply", Fault{FaultKind::NoReply}},
    {"WrongAddress", Fault{FaultKind::WrongAddress}},
};

class MemoryBlockLineTest : public kv::devframework::test::SimulatedLineTest,
                            public ::testing::WithParamInterface<std::tuple<ModelCase, ReadCase>> {
protected:
    void SetUp() override {
        const ModelCase& model = std::get<0>(GetParam());
        m_model = model.install(m_line);
        m_line.EditDevice(0, [&](kv::hartsim::SimDevice&) {
            m_model.write(model.address, Planted(0x20));
            m_model.write(model.address + kMemoryBlockBytes, Planted(0x80));
        });
        ASSERT_NO_FATAL_FAILURE(StartLine());
        ASSERT_EQ(m_server->SetPollingAddress(0), S_OK);
        std::int16_t error = 0;
        std::int16_t status = 0;
        ASSERT_EQ(m_server->Connect(&error, &status), S_OK);
        ASSERT_EQ(error, 0);
    }

    static std::vector<std::uint8_t> Planted(std::uint8_t first) {
        std::vector<std::uint8_t> bytes(kMemoryBlockBytes);
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = static_cast<std::uint8_t>(first + i);
        }
        return bytes;
    }
    int Tries() {
        int tries = 0;
        EXPECT_EQ(m_server->GetRetryCount(&tries), S_OK);
        return tries;
    }

    InstalledModel m_model;
};

TEST_P(MemoryBlockLineTest, GivesTheDevicesBytesOnlyFromAWholeAnswerAndTheNextReadIsClean) {
    const auto& [model, c] = GetParam();
    if (c.replyBytes != kMemoryBlockBytes) {
        m_line.EditDevice(0, [&](kv::hartsim::SimDevice&) { m_model.cut(c.replyBytes); });
    } else if (c.fault.kind != FaultKind::None) {
        m_line.ScriptFaults(0, std::vector<Fault>(static_cast<std::size_t>(Tries()), c.fault));
    }
    const MemoryBlockReply reply = ReadMemoryBlock(*m_server, model.address, c.length);
    const std::vector<std::uint8_t> planted = Planted(0x20);
    if (c.read) {
        EXPECT_TRUE(reply.Read()) << reply.failure;
        EXPECT_EQ(reply.bytes,
                  std::vector<std::uint8_t>(planted.begin(), planted.begin() + c.length));
    } else {
        EXPECT_FALSE(reply.Read());
        EXPECT_TRUE(reply.bytes.empty());
        char start[64];
        std::snprintf(start, sizeof start, "Reading the memory at %04X failed: ", model.address);
        EXPECT_EQ(reply.failure.rfind(start, 0), 0U) << reply.failure;
        EXPECT_GT(reply.failure.size(), std::string(start).size()) << "the failure says why";
        if (*c.why != '\0') {
            EXPECT_EQ(reply.failure, start + std::string(c.why));
        }
    }
    // The next block, whole again: the device's own bytes, never the failed read's leftovers.
    m_line.EditDevice(0, [&](kv::hartsim::SimDevice&) { m_model.cut(kMemoryBlockBytes); });
    const MemoryBlockReply next =
        ReadMemoryBlock(*m_server, static_cast<std::uint16_t>(model.address + kMemoryBlockBytes));
    EXPECT_TRUE(next.Read()) << next.failure;
    EXPECT_EQ(next.bytes, Planted(0x80));
}

const ModelCase kModels[] = {
    {"Jvp2", 0x3400,
     [](kv::hartsim::LineSimulator& line) {
         const kv::hartsim::Jvp2Options options;
         return InstallModel<kv::hartsim::Jvp2Model>(line, options,
                                                     kv::hartsim::Jvp2DeviceState(options, 0));
     }},
    {"Jvp", 0x0400,
     [](kv::hartsim::LineSimulator& line) {
         const kv::hartsim::JvpOptions options;
         return InstallModel<kv::hartsim::JvpModel>(line, options,
                                                    kv::hartsim::JvpDeviceState(options, 0));
     }},
};

std::string CaseName(const ::testing::TestParamInfo<std::tuple<ModelCase, ReadCase>>& info) {
    return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Reads, MemoryBlockLineTest,
                         ::testing::Combine(::testing::ValuesIn(kModels),
                                            ::testing::ValuesIn(kReads)),
                         CaseName);

}  // namespace
}  // namespace kv::appkit::memory_block_test

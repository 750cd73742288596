// The simulated JVP II XR on a line of its own, on the fake clock: modes with settling and the
// bumpless transfer, the set point and its lag, procedures and their recordings, status bytes,
// write protection, the identity switch of 223, a new polling address, the memory records, and
// the codes of short requests and commands a row set lacks.

#include "Jvp2XrModel.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <memory>

#include "PallasMemory.h"
#include "TestBytes.h"
#include "kv/hartsim/LineSimulator.h"
#include "kv/hartsim/SimDevice.h"
#include "kv/platform/TestClocks.h"

namespace kv::hartsim {
namespace jvp2xr_model_test {

using namespace std::chrono_literals;
using test::Bytes;
using test::ParsedReply;
using test::ParseReply;

constexpr std::uint8_t kPolling = 3;

Bytes FloatBytes(float value) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    return {static_cast<std::uint8_t>(bits >> 24), static_cast<std::uint8_t>(bits >> 16),
            static_cast<std::uint8_t>(bits >> 8), static_cast<std::uint8_t>(bits)};
}
std::uint32_t Word(const Bytes& b, std::size_t at, std::size_t n) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < n; ++i) {
        v = v << 8 | b.at(at + i);
    }
    return v;
}
float FloatAt(const Bytes& b, std::size_t at) {
    return std::bit_cast<float>(Word(b, at, 4));
}
Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) {
        all.insert(all.end(), p.begin(), p.end());
    }
    return all;
}

class Jvp2XrModelTest : public ::testing::Test {
protected:
    void Start(Jvp2XrOptions options = {}) {
        DeviceState state = Jvp2XrDeviceState(options, kPolling);
        state.coldStart = false;
        m_line.AddDevice(state);
        m_model = Jvp2XrModel::Install(m_line, 0, options);
        Readdress();
    }
    // The long address follows the device's identity (223 changes it).
    void Readdress() {
        m_line.EditDevice(0, [this](SimDevice& d) {
            const DeviceState& s = d.State();
            m_address = {static_cast<std::uint8_t>(0x80 | (s.manufacturerId & 0x3F)), s.deviceType,
                         static_cast<std::uint8_t>(s.deviceId >> 16),
                         static_cast<std::uint8_t>(s.deviceId >> 8),
                         static_cast<std::uint8_t>(s.deviceId)};
        });
    }
    ParsedReply Ask(std::uint8_t command, const Bytes& data = {}) {
        const auto reply = ParseReply(m_line.Feed(test::LongRequest(m_address, command, data)));
        EXPECT_TRUE(reply.has_value()) << "command " << int{command};
        return reply.value_or(ParsedReply{});
    }
    std::uint8_t Mode() { return Ask(249).data.at(0); }
    float Position() { return FloatAt(Ask(1).data, 1); }
    void SetMode(std::uint8_t mode) {
        ASSERT_EQ(Ask(135, {mode}).responseCode, 0);
        m_clock.Advance(2s);
        ASSERT_EQ(Mode(), mode);
    }
    // 165 with ConfigFlags1 and the rest at plain values.
    Bytes Config(std::uint8_t flags1) {
        return Join(
            {{flags1, 0, 0, 0}, FloatBytes(1), FloatBytes(0), FloatBytes(100), {10, 0, 6, 0}});
    }
    bool Busy() { return Ask(251).data.at(0) != 0; }

    kv::platform::FakeTimeSource m_clock;
    kv::platform::ScopedTimeSource m_scope{m_clock};
    LineSimulator m_line{LineOptions{5, 1}};
    std::shared_ptr<Jvp2XrModel> m_model;
    Bytes m_address;
};

TEST_F(Jvp2XrModelTest, AModeChangeTakesEffectAfterTheSettlingTime) {
    Start();
    ASSERT_EQ(Mode(), 3);
    ASSERT_EQ(Ask(135, {1}).responseCode, 0);
    EXPECT_EQ(Mode(), 3);
    m_clock.Advance(2s);
    EXPECT_EQ(Mode(), 1);
    EXPECT_EQ(Ask(135, {2}).responseCode, kRcInvalidSelection);
}

TEST_F(Jvp2XrModelTest, BumplessTransferHoldsUntilTheTransferTimeAnd253EndsItInManual) {
    Start({.mode = 0});
    ASSERT_EQ(Ask(165, Config(0x40)).responseCode, 0);
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stopped" : "completed");
        SetMode(1);
        ASSERT_EQ(Ask(135, {3}).responseCode, 0);
        EXPECT_TRUE(Busy());
        EXPECT_EQ(Mode(), 1);
        if (stop) {
            ASSERT_EQ(Ask(253).responseCode, 0);
            EXPECT_FALSE(Busy());
            EXPECT_EQ(Mode(), 1);
        } else {
            m_clock.Advance(6s);
            EXPECT_FALSE(Busy());
            EXPECT_EQ(Mode(), 3);
        }
    }
}

TEST_F(Jvp2XrModelTest, ASetpointMovesThePositionWithALag) {
    Start({.signalMa = 4.0F, .mode = 1});
    ASSERT_NEAR(Position(), 50.0F, 0.01F);
    ASSERT_EQ(Ask(155, Join({{1}, FloatBytes(80.0F)})).responseCode, 0);
    m_clock.Advance(500ms);
    EXPECT_NEAR(Position(), 50.0F + 30.0F * (1.0F - std::exp(-1.0F)), 0.5F);
    m_clock.Advance(5s);
    EXPECT_NEAR(Position(), 80.0F, 0.1F);
    ASSERT_EQ(Ask(155, {2, 0, 0, 0, 0}).responseCode, 0);  // closed
    m_clock.Advance(5s);
    EXPECT_NEAR(Position(), 0.0F, 0.1F);
    EXPECT_EQ(Ask(155, {9, 0, 0, 0, 0}).responseCode, kRcInvalidSelection);
}

struct FollowCase {
    const char* name;
    std::uint8_t flags1;
    std::uint8_t flags2;
    float signalMa;
    float position;
};

class Jvp2XrFollowTest : public Jvp2XrModelTest,
                         public ::testing::WithParamInterface<FollowCase> {};

// Configured in setup mode (tight shutoff at 1 %), then normal mode with the given loop signal.
TEST_P(Jvp2XrFollowTest, InNormalModeThePositionFollowsTheLoopSignal) {
    const FollowCase& c = GetParam();
    Start({.signalMa = c.signalMa, .mode = 0});
    Bytes config = Config(c.flags1);
    config[1] = c.flags2;
    ASSERT_EQ(Ask(165, config).responseCode, 0);
    SetMode(3);
    m_clock.Advance(5s);
    EXPECT_NEAR(Position(), c.position, 0.1F);
}

INSTANTIATE_TEST_SUITE_P(Signals, Jvp2XrFollowTest,
                         ::testing::Values(FollowCase{"AirToOpen", 0x02, 0, 16.0F, 75.0F},
                                           FollowCase{"AirToClose", 0x00, 0, 16.0F, 25.0F},
                                           FollowCase{"TightShutoff", 0x02, 0x80, 4.1F, 0.0F},
                                           FollowCase{"NoTightShutoff", 0x02, 0, 4.1F, 0.625F}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Jvp2XrModelTest, FindStopsRunsOnTheClockAndStoresNewStops) {
    Start({.mode = 0});
    const std::uint32_t before = Word(Ask(141).data, 8, 2);
    ASSERT_EQ(Ask(180).responseCode, 0);
    EXPECT_TRUE(Busy());
    EXPECT_LT(Ask(251).data.at(1), 100);
    m_clock.Advance(13s);
    EXPECT_FALSE(Busy());
    EXPECT_NE(Word(Ask(141).data, 8, 2), before);
}

struct AutoTuneCase {
    const char* name;
    Jvp2XrOptions::AutoTune outcome;
    bool pidChanges;
    bool faultBit;
    std::uint16_t beta;
};

class Jvp2XrAutoTuneTest : public Jvp2XrModelTest,
                           public ::testing::WithParamInterface<AutoTuneCase> {};

TEST_P(Jvp2XrAutoTuneTest, TheOutcomeShowsInThePidOrTheFaultBytes) {
    const AutoTuneCase& c = GetParam();
    Start({.autoTune = c.outcome, .autoTuneCode = 7, .mode = 0});
    const Bytes pidBefore = Ask(216).data;
    ASSERT_EQ(
        Ask(189, Join({FloatBytes(30), {2, 1, 0, 0}, FloatBytes(0), FloatBytes(0)})).responseCode,
        0);
    m_clock.Advance(21s);
    ASSERT_FALSE(Busy());
    const Bytes pid = Ask(216).data;
    EXPECT_EQ(pid != pidBefore, c.pidChanges);
    EXPECT_EQ(Word(pid, 8, 2), c.beta);
    EXPECT_EQ((Ask(136).data.at(1) & 0x04) != 0, c.faultBit);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, Jvp2XrAutoTuneTest,
    ::testing::Values(AutoTuneCase{"Succeeds", Jvp2XrOptions::AutoTune::Succeed, true, false, 0},
                      AutoTuneCase{"Fails", Jvp2XrOptions::AutoTune::Fail, false, true, 0},
                      AutoTuneCase{"ResultCode", Jvp2XrOptions::AutoTune::ResultCode, true, false,
                                   7}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Jvp2XrModelTest, AStepTestReadsBackAlikeThrough193AndThroughTheBuffer) {
    Start({.mode = 1});
    ASSERT_EQ(Ask(190, Join({{2, 10}, FloatBytes(20), FloatBytes(80), {0, 0, 0}, FloatBytes(0)}))
                  .responseCode,
              0);
    EXPECT_TRUE(Busy());
    EXPECT_EQ(Ask(193).data.at(0), 0);  // nothing while it runs
    m_clock.Advance(16s);
    ASSERT_FALSE(Busy());
    std::vector<std::int16_t> blocks;
    for (int read = 0; read < 50; ++read) {
        const ParsedReply r = Ask(193);
        ASSERT_EQ(r.data.size(), 24u);
        const std::size_t count = r.data[0];
        if (count == 0) {
            break;
        }
        for (std::size_t i = 0; i < count; ++i) {
            blocks.push_back(static_cast<std::int16_t>(Word(r.data, 2 + 2 * i, 2)));
        }
    }
    ASSERT_GT(blocks.size(), 4u);
    EXPECT_EQ(static_cast<std::size_t>(blocks[3]), blocks.size() - 4);  // the sample count
    EXPECT_EQ(blocks[4], blocks[0]);                                    // starts at the start
    EXPECT_NEAR(blocks.back(), blocks[1], 20);                          // settles at the end
    for (std::size_t i = 5; i < blocks.size(); ++i) {
        EXPECT_GE(blocks[i], blocks[i - 1]);
    }
    std::vector<std::int16_t> buffer;
    for (std::uint8_t tag = 1; tag < 50; ++tag) {
        const ParsedReply r = Ask(176, {0, tag});
        ASSERT_EQ(r.data.size(), 34u);
        EXPECT_EQ(r.data[0], tag);
        const std::size_t count = r.data[1];
        for (std::size_t i = 0; i < count; ++i) {
            buffer.push_back(static_cast<std::int16_t>(Word(r.data, 2 + 2 * i, 2)));
        }
        if (count < 16) {
            break;
        }
    }
    EXPECT_EQ(buffer, blocks);
    ASSERT_EQ(Ask(176, {128, 0}).responseCode, 0);  // clears
    EXPECT_EQ(Ask(176, {0, 1}).data.at(1), 0);
}

TEST_F(Jvp2XrModelTest, ASignatureRecordsPositionAndPressurePairs) {
    Start({.mode = 1});
    ASSERT_EQ(Ask(190, Join({{1, 10}, FloatBytes(0), FloatBytes(100), {0, 0, 0}, FloatBytes(0)}))
                  .responseCode,
              0);
    m_clock.Advance(16s);
    const ParsedReply first = Ask(193);
    ASSERT_EQ(first.data.at(0), 11);
    const std::size_t pairs = Word(first.data, 2, 2);
    EXPECT_GT(pairs, 10u);
    // Pairs after the two header words: position rises from 0 %, pressure above zero.
    EXPECT_EQ(Word(first.data, 6, 2), 0u);
    EXPECT_GT(Word(first.data, 8, 2), 0u);
    EXPECT_GT(Word(first.data, 10, 2), Word(first.data, 6, 2));
}

TEST_F(Jvp2XrModelTest, ASavedSignatureReadsBackByItsCurve) {
    Start({.mode = 1});
    ASSERT_EQ(Ask(190, Join({{1, 10}, FloatBytes(0), FloatBytes(100), {0, 0, 0}, FloatBytes(0)}))
                  .responseCode,
              0);
    m_clock.Advance(16s);
    ASSERT_EQ(Ask(184, {2}).responseCode, 0);
    const Bytes current = Ask(192, {2}).data;
    ASSERT_EQ(current.size(), 23u);  // SignatureIn, two spring ranges, speed
    for (std::size_t i = 1; i < 9; ++i) {
        EXPECT_GT(Word(current, 2 * i, 2), Word(current, 2 * (i - 1), 2));  // pressure rises
    }
    EXPECT_EQ(Word(current, 18, 2), 600u);  // lower spring range 6.00
    EXPECT_EQ(Ask(192, {0}).data, Join({Bytes(18, 0), {0x02, 0x58, 0x07, 0x08, 10}}));
    EXPECT_EQ(Ask(184, {3}).responseCode, kRcInvalidSelection);
}

TEST_F(Jvp2XrModelTest, ContinuousDiagnosticsCountUntil140) {
    Start({.mode = 1});
    ASSERT_EQ(Ask(155, Join({{1}, FloatBytes(100.0F)})).responseCode, 0);
    m_clock.Advance(10s);
    Ask(1);
    ASSERT_EQ(Ask(155, Join({{1}, FloatBytes(0.0F)})).responseCode, 0);
    m_clock.Advance(10s);
    const Bytes counters = Ask(139).data;
    ASSERT_EQ(counters.size(), 20u);  // Travel, TimeClosed, TimeOpen, TimeNear, Cycles
    EXPECT_NEAR(Word(counters, 0, 4), 150u, 1u);
    EXPECT_GT(Word(counters, 4, 4), 5u);
    EXPECT_GT(Word(counters, 8, 4), 5u);
    EXPECT_EQ(Word(counters, 16, 4), 1u);
    ASSERT_EQ(Ask(140).responseCode, 0);
    EXPECT_EQ(Ask(139).data, Bytes(20, 0));
}

TEST_F(Jvp2XrModelTest, ClearFaultsClearsCurrentOrAllBytes) {
    Start({.faults = {0x10, 0x20, 0, 0, 0, 0x01}});
    const Bytes all = Ask(136).data;
    ASSERT_EQ(all.size(), 12u);
    EXPECT_EQ(Bytes(all.begin(), all.begin() + 6), (Bytes{0x10, 0x20, 0, 0, 0, 0x01}));
    ASSERT_EQ(Ask(138, {0}).responseCode, 0);
    const Bytes current = Ask(136).data;
    EXPECT_EQ(Bytes(current.begin(), current.begin() + 6), Bytes(6, 0));
    EXPECT_EQ(Bytes(current.begin() + 6, current.end()), (Bytes{0x10, 0x20, 0, 0, 0, 0x01}));
    ASSERT_EQ(Ask(138, {1}).responseCode, 0);
    EXPECT_EQ(Ask(136).data, Bytes(12, 0));
}

TEST_F(Jvp2XrModelTest, WritesNeedSetupModeAndAreRefusedUnderWriteProtection) {
    Start();
    EXPECT_EQ(Ask(165, Config(0)).responseCode, 16);
    SetMode(0);
    EXPECT_EQ(Ask(165, Config(0x01)).responseCode, 0);
    EXPECT_EQ(Ask(210).data.at(0), 0x01);
    m_line.EditDevice(0, [](SimDevice& d) { d.State().writeProtected = true; });
    EXPECT_EQ(Ask(165, Config(0x02)).responseCode, kRcWriteProtected);
    EXPECT_EQ(Ask(210).data.at(0), 0x01);
    EXPECT_EQ(Ask(15).data.at(15), 1);  // WriteProtect
}

struct IdentityCase {
    const char* name;
    std::uint8_t revision;
    std::uint8_t deviceType;
    std::uint8_t hartRevision;
    std::uint8_t wantType;
    std::uint8_t wantRevision;
};

class Jvp2XrIdentityTest : public Jvp2XrModelTest,
                           public ::testing::WithParamInterface<IdentityCase> {};

TEST_P(Jvp2XrIdentityTest, Command223SwitchesTheIdentityAfterItsReply) {
    const IdentityCase& c = GetParam();
    Start({.deviceType = c.deviceType, .universalRevision = c.revision});
    const ParsedReply reply = Ask(223, {c.hartRevision});
    ASSERT_EQ(reply.responseCode, 0);
    EXPECT_EQ(reply.data, Bytes{c.hartRevision});
    const ParsedReply identity =
        ParseReply(m_line.Feed(test::ShortRequest(kPolling, 0))).value_or(ParsedReply{});
    ASSERT_GE(identity.data.size(), 12u);
    EXPECT_EQ(identity.data[2], c.wantType);
    EXPECT_EQ(identity.data[4], c.wantRevision);
    Readdress();
    // The rows follow: 20 exists only at revision 6.
    EXPECT_EQ(Ask(20).responseCode, c.wantRevision >= 6 ? 0 : kRcNotImplemented);
}

INSTANTIATE_TEST_SUITE_P(Switches, Jvp2XrIdentityTest,
                         ::testing::Values(IdentityCase{"Hart6ToHart5", 6, 202, 1, 202, 5},
                                           IdentityCase{"Hart5ToHart6", 5, 202, 0, 206, 6},
                                           IdentityCase{"Hart6Stays", 6, 202, 0, 202, 6}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Jvp2XrModelTest, Command6MovesTheDevice) {
    Start();
    ASSERT_EQ(Ask(6, {7, 1}).responseCode, 0);
    EXPECT_FALSE(ParseReply(m_line.Feed(test::ShortRequest(kPolling, 0))).has_value());
    const auto moved = ParseReply(m_line.Feed(test::ShortRequest(7, 0)));
    ASSERT_TRUE(moved.has_value());
    EXPECT_EQ(moved->data.at(1), 101);
}

struct RefusalCase {
    const char* name;
    std::uint8_t revision;
    std::uint8_t command;
    Bytes data;
    std::uint8_t code;
};

class Jvp2XrRefusalTest : public Jvp2XrModelTest,
                          public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(Jvp2XrRefusalTest, AnswersWithTheCode) {
    const RefusalCase& c = GetParam();
    Start({.universalRevision = c.revision, .mode = 0});
    EXPECT_EQ(Ask(c.command, c.data).responseCode, c.code);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, Jvp2XrRefusalTest,
    ::testing::Values(RefusalCase{"ShortWrite", 6, 165, {0, 0, 0}, kRcTooFewDataBytes},
                      RefusalCase{"ShortMemoryRead", 6, 129, {0}, kRcTooFewDataBytes},
                      RefusalCase{"UnknownCommand", 6, 250, {}, kRcNotImplemented},
                      RefusalCase{"LongTagAtRevision5", 5, 20, {}, kRcNotImplemented},
                      RefusalCase{"RangeWriteAtRevision5", 5, 235, {}, kRcNotImplemented},
                      RefusalCase{
                          "MemoryOutsideTheImage", 6, 129, {0x1F, 0xFF, 130}, kRcInvalidSelection}),
    [](const auto& info) { return std::string(info.param.name); });

struct MemoryCase {
    const char* name;
    bool crcError;
    bool checks;
};

class Jvp2XrMemoryTest : public Jvp2XrModelTest,
                         public ::testing::WithParamInterface<MemoryCase> {};

TEST_P(Jvp2XrMemoryTest, TheRecordsReadBackAndAChecksumErrorShowsInTheFaults) {
    const MemoryCase& c = GetParam();
    Start({.memoryChecksumError = c.crcError});
    Bytes image;
    for (std::uint16_t address = 0; address < 64; address += 22) {
        const ParsedReply r = Ask(129, {static_cast<std::uint8_t>(address >> 8),
                                        static_cast<std::uint8_t>(address), 130});
        ASSERT_EQ(r.responseCode, 0);
        ASSERT_EQ(r.data.size(), 24u);
        EXPECT_EQ(Word(r.data, 0, 2), address);
        image.insert(image.end(), r.data.begin() + 2, r.data.end());
    }
    EXPECT_EQ(image[0], 'K');
    EXPECT_EQ(image[1], 'V');
    image.resize(8192, 0);
    EXPECT_EQ(PallasMemoryChecks(image), c.checks);
    EXPECT_EQ((Ask(136).data.at(3) & 0x01) != 0, c.crcError);
}

INSTANTIATE_TEST_SUITE_P(Variants, Jvp2XrMemoryTest,
                         ::testing::Values(MemoryCase{"Sound", false, true},
                                           MemoryCase{"ChecksumError", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Jvp2XrModelTest, GuardedMemoryTakesWritesOnlyAfterTheGuard) {
    Start({.guardedMemory = true});
    const Bytes write = Join({{0x02, 0x00, 130, 2, 0xAB, 0xCD}, Bytes(18, 0)});
    EXPECT_EQ(Ask(130, write).responseCode, 16);
    Bytes guard{0x00, 0x00, 128, 8, 'K', 'V', 'G', 'U', 'A', 'R', 'D', '1'};
    guard.resize(24, 0);
    ASSERT_EQ(Ask(130, guard).responseCode, 0);
    ASSERT_EQ(Ask(130, write).responseCode, 0);
    EXPECT_EQ(Word(Ask(129, {0x02, 0x00, 130}).data, 2, 2), 0xABCDu);
}

}  // namespace jvp2xr_model_test
}  // namespace kv::hartsim

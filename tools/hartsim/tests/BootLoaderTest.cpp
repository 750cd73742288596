/*
 * Tests the boot loader first alone, fed with raw bytes, and then installed on a simulated HART
 * line. A frame is a lead-in of FF bytes, 0F, a letter with its data, a two-byte sum and the end
 * mark F0 F0; replies use 61 for accepted and 62 for refused. The frame table runs twice, once
 * with whole frames and once byte by byte, to show that the receiver keeps its place between
 * calls. The line tests enter the loader with HART command 129 and check that it takes over the
 * line until an O frame ends it.
 */
#include "kv/hartsim/BootLoader.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "TestBytes.h"
#include "kv/hartsim/LineSimulator.h"
#include "kv/hartsim/SimDevice.h"
#include "kv/platform/TestClocks.h"

namespace kv::hartsim {
namespace {

using test::Bytes;
using test::Hex;
using test::ParseReply;
using test::ToHex;

// Shared by the loader, the simulated device and Request, so the requests reach the device and the
// identity answers show 26 C9.
constexpr BootLoaderIdentity kIdentity{0x26, 0xC9};
constexpr std::uint8_t kMode = 13;

// A long-frame request of the primary master to the device that carries the boot loader (the
// line's default device 0, device id 1).
Bytes Request(std::uint8_t command, const Bytes& data = {}) {
    // The top bit marks the primary master and the low six bits carry the manufacturer id: 0x80 |
    // 0x26 = 0xA6, followed by type C9 and device id 00 00 01.
    const Bytes address{static_cast<std::uint8_t>(0x80 | (kIdentity.manufacturerId & 0x3F)),
                        kIdentity.deviceType, 0x00, 0x00, 0x01};
    return test::LongRequest(address, command, data);
}

// The sector the loader holds at 0x0100 before a case runs: 00 01 02 ... 7F.
Bytes Ramp() {
    Bytes bytes(BootLoader::kSectorSize);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(i);
    }
    return bytes;
}

// The accepted answer to R at 0x0100: the ramp, its sum (0x1FC0 + 0x61) and the end mark.
Bytes RampAnswer() {
    // 0x1FC0 + 0x61 = 0x2021, sent high byte first as 20 21. With 5 bytes in front and 4 behind, a
    // 128-byte sector gives 137 bytes.
    Bytes answer = Hex("FF FF FF 0F 61");
    const Bytes ramp = Ramp();
    answer.insert(answer.end(), ramp.begin(), ramp.end());
    const Bytes trailer = Hex("20 21 F0 F0");
    answer.insert(answer.end(), trailer.begin(), trailer.end());
    return answer;
}

// One request with its complete expected reply. runningAfter defaults to true because only the O
// frame stops the loader.
struct FrameCase {
    const char* name;
    Bytes request;
    Bytes answer;
    bool runningAfter = true;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const FrameCase& c, std::ostream* os) {
    *os << c.name;
}

// The sum covers the letter and its data, high byte first: the device answer adds 61 + 26 + C9 =
// 0x150, sent as 01 50. In the Program case the first F0 F0 follows 10 01, which does not equal 50
// + 00, so the frame goes on until 02 41 matches 50 + 00 + 10 + 01 + F0 + F0 = 0x241.
const std::vector<FrameCase> kFrameCases = {
    {"Device", Hex("FF FF FF 0F 44 00 44 F0 F0"), Hex("FF FF FF 0F 61 26 C9 01 50 F0 F0")},
    {"Identify", Hex("FF FF FF 0F 49 00 49 F0 F0"), Hex("FF FF FF 0F 61 26 C9 01 50 F0 F0")},
    {"Mode", Hex("FF FF FF 0F 4D 00 4D F0 F0"), Hex("FF FF FF 0F 61 0D 00 6E F0 F0")},
    {"OutLeavesTheLoader", Hex("FF FF FF 0F 4F 00 4F F0 F0"), Hex("FF FF FF 0F 61 00 61 F0 F0"),
     false},
    {"ReadOneSector", Hex("FF FF FF 0F 52 01 00 00 53 F0 F0"), RampAnswer()},
    // The lead-in may be as short as two bytes.
    {"ShortLeadIn", Hex("FF FF 0F 4D 00 4D F0 F0"), Hex("FF FF FF 0F 61 0D 00 6E F0 F0")},
    {"ReadPastTheImage", Hex("FF FF FF 0F 52 FF C0 02 11 F0 F0"),
     Hex("FF FF FF 0F 62 00 62 F0 F0")},
    // Data that holds the end mark does not end the frame: only a matching sum before it does.
    {"Program", Hex("FF FF FF 0F 50 00 10 01 F0 F0 02 41 F0 F0"),
     Hex("FF FF FF 0F 61 00 61 F0 F0")},
    {"ProgramPastTheImage", Hex("FF FF FF 0F 50 FF FF AA BB 03 B3 F0 F0"),
     Hex("FF FF FF 0F 62 00 62 F0 F0")},
    {"WrongSum", Hex("FF FF FF 0F 44 00 45 F0 F0"), Hex("FF FF FF 0F 62 00 62 F0 F0")},
    {"UnknownLetter", Hex("FF FF FF 0F 58 00 58 F0 F0"), Hex("FF FF FF 0F 62 00 62 F0 F0")},
};

class BootLoaderFrameTest : public ::testing::TestWithParam<FrameCase> {
protected:
    // The sector is loaded before the loader starts. GoogleTest builds a new fixture for each
    // case, so a programmed image or a stopped loader does not carry over.
    BootLoaderFrameTest() {
        m_loader.Load(0x0100, Ramp());
        m_loader.Enter(kMode);
    }
    BootLoader m_loader{kIdentity};
};

TEST_P(BootLoaderFrameTest, AnswersTheFrameWhole) {
    const FrameCase& c = GetParam();
    const auto exchanges = m_loader.Feed(c.request);
    // A fatal check, because the next lines index the first element.
    ASSERT_EQ(exchanges.size(), 1U);
    EXPECT_EQ(exchanges[0].request, c.request);
    EXPECT_EQ(ToHex(exchanges[0].reply), ToHex(c.answer));
    EXPECT_EQ(m_loader.Running(), c.runningAfter);
}

TEST_P(BootLoaderFrameTest, AnswersTheFrameByteByByte) {
    const FrameCase& c = GetParam();
    std::vector<BootLoaderExchange> exchanges;
    for (const std::uint8_t b : c.request) {
        // Most calls complete no frame and return an empty list, so the results are gathered over
        // the whole request.
        for (auto& e : m_loader.Feed(Bytes{b})) {
            exchanges.push_back(std::move(e));
        }
    }
    ASSERT_EQ(exchanges.size(), 1U);
    EXPECT_EQ(ToHex(exchanges[0].reply), ToHex(c.answer));
}

INSTANTIATE_TEST_SUITE_P(Frames, BootLoaderFrameTest, ::testing::ValuesIn(kFrameCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BootLoaderTest, ProgrammedBytesLandInTheImage) {
    BootLoader loader(kIdentity);
    loader.Enter(kMode);
    (void)loader.Feed(Hex("FF FF FF 0F 50 00 10 01 F0 F0 02 41 F0 F0"));
    // Three bytes were programmed at 0x0010. Reading from 0x000F to 0x0013 shows them between two
    // erased FF bytes, which proves that neither neighbour was touched.
    EXPECT_EQ(ToHex(loader.Read(0x000F, 5)), "FF 01 F0 F0 FF");
}

TEST(BootLoaderTest, AStoppedLoaderTakesNoFrame) {
    BootLoader loader(kIdentity);
    // Enter was not called, so a frame that a running loader accepts gets no exchange here, not
    // even a refusal.
    EXPECT_TRUE(loader.Feed(Hex("FF FF FF 0F 44 00 44 F0 F0")).empty());
}

TEST(BootLoaderTest, JunkAndHartFramesGetNoAnswer) {
    BootLoader loader(kIdentity);
    loader.Enter(kMode);
    EXPECT_TRUE(loader.Feed(Request(0)).empty());
    EXPECT_TRUE(loader.Feed(Hex("0F 44 00 44 F0 F0")).empty());  // no lead-in
    // An R frame whose end mark is wrong is out of step: dropped, and the next frame is taken.
    EXPECT_TRUE(loader.Feed(Hex("FF FF FF 0F 52 01 00 00 53 F0 00")).empty());
    // A good frame right after the dropped ones shows that the receiver has found its way back
    // into step.
    EXPECT_EQ(loader.Feed(Hex("FF FF FF 0F 4D 00 4D F0 F0")).size(), 1U);
}

TEST(BootLoaderTest, AnEndlessBodyIsDropped) {
    BootLoader loader(kIdentity);
    loader.Enter(kMode);
    Bytes frame = Hex("FF FF FF 0F 50");
    // Fills the frame with 0x11 to eight bytes more than the longest body, without ever sending an
    // end mark.
    frame.resize(frame.size() + BootLoaderReceiver::kMaxBody + 8, 0x11);
    EXPECT_TRUE(loader.Feed(frame).empty());
    EXPECT_EQ(loader.Feed(Hex("FF FF FF 0F 4D 00 4D F0 F0")).size(), 1U);
}

TEST(BootLoaderTest, ImageAccessPastTheEndThrows) {
    BootLoader loader(kIdentity);
    // The start address is valid but the second byte lies outside the image, so the length must be
    // checked as well as the address.
    EXPECT_THROW((void)loader.Read(BootLoader::kImageSize - 1, 2), std::out_of_range);
    EXPECT_THROW(loader.Load(BootLoader::kImageSize, Bytes{1}), std::out_of_range);
    // The last byte alone is readable and, never having been written, holds the erased value.
    EXPECT_EQ(loader.Read(BootLoader::kImageSize - 1, 1), Bytes{BootLoader::kErased});
}

// ---------------------------------------------------------------- on the line

class BootLoaderLineTest : public ::testing::Test {
protected:
    BootLoaderLineTest() {
        DeviceState state = DefaultDevice(0);
        state.coldStart = false;
        // Request addresses the device by these two fields and id 1, so they must match kIdentity
        // or the line would not take the request as its own.
        state.manufacturerId = kIdentity.manufacturerId;
        state.deviceType = kIdentity.deviceType;
        m_line.AddDevice(state);
        InstallBootLoader(m_line, 0, m_loader);
    }

    // Members are built in this order and destroyed in reverse. The clock must exist before the
    // scope that refers to it, and the scope comes before the line so that the line is built under
    // the fake time.
    kv::platform::FakeTimeSource m_clock;
    kv::platform::ScopedTimeSource m_scope{m_clock};
    LineSimulator m_line;
    std::shared_ptr<BootLoader> m_loader = std::make_shared<BootLoader>(kIdentity);
};

// The data of a command 129 request with the expected response code and loader state.
struct EnterCase {
    const char* name;
    Bytes data;
    std::uint8_t responseCode;
    bool running;
};

void PrintTo(const EnterCase& c, std::ostream* os) {
    *os << c.name;
}

// BootLoaderLineTest already derives from testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class BootLoaderEnterTest : public BootLoaderLineTest,
                            public ::testing::WithParamInterface<EnterCase> {};

TEST_P(BootLoaderEnterTest, Command129StartsTheLoader) {
    const EnterCase& c = GetParam();
    const auto reply = ParseReply(m_line.Feed(Request(129, c.data)));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->responseCode, c.responseCode);
    EXPECT_EQ(m_loader->Running(), c.running);
    if (c.running) {
        // Reads the second data byte only for accepted requests. The TooFewBytes case has just one
        // byte and never gets here.
        EXPECT_EQ(m_loader->Mode(), c.data[1]);
    }
}

// The first byte selects the sub-command, of which 02 starts the loader, and the second is the
// mode: 0D is 13 and 18 is 24.
INSTANTIATE_TEST_SUITE_P(Line, BootLoaderEnterTest,
                         ::testing::ValuesIn(std::vector<EnterCase>{
                             {"Mode13", Hex("02 0D"), 0, true},
                             {"Mode24", Hex("02 18"), 0, true},
                             {"OtherSubCommand", Hex("03 0D"), 2, false},
                             {"TooFewBytes", Hex("02"), 5, false},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BootLoaderLineTest, TheLoaderOwnsTheLineUntilItIsLeft) {
    // Enters the loader over HART; a parsed reply shows that command 129 itself is still answered
    // before the line changes hands.
    ASSERT_TRUE(ParseReply(m_line.Feed(Request(129, Hex("02 0D")))));
    // HART goes unanswered while the loader runs; boot-loader frames are answered.
    EXPECT_TRUE(m_line.Feed(Request(0)).empty());
    EXPECT_EQ(ToHex(m_line.Feed(Hex("FF FF FF 0F 44 00 44 F0 F0"))),
              "FF FF FF 0F 61 26 C9 01 50 F0 F0");
    EXPECT_EQ(ToHex(m_line.Feed(Hex("FF FF FF 0F 4F 00 4F F0 F0"))), "FF FF FF 0F 61 00 61 F0 F0");
    // Back in HART: boot-loader frames go unanswered, command 0 is answered again.
    EXPECT_TRUE(m_line.Feed(Hex("FF FF FF 0F 44 00 44 F0 F0")).empty());
    const auto identity = ParseReply(m_line.Feed(Request(0)));
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->responseCode, 0);
}

TEST_F(BootLoaderLineTest, TheLogShowsEveryFrameTheLoaderGets) {
    // The sink refers to this local vector, so the line must not log once the test body has
    // returned.
    std::vector<FrameLogEntry> entries;
    m_line.SetLogSink([&entries](const FrameLogEntry& e) { entries.push_back(e); });
    ASSERT_TRUE(ParseReply(m_line.Feed(Request(129, Hex("02 0D")))));
    // Removes the entries of the entering exchange, so the indexes below start with the unanswered
    // HART request.
    entries.clear();
    (void)m_line.Feed(Request(0));
    (void)m_line.Feed(Hex("FF FF FF 0F 4D 00 4D F0 F0"));
    // Two received frames and one reply: the HART request is logged although nothing is sent for
    // it.
    ASSERT_EQ(entries.size(), 3U);
    EXPECT_EQ(entries[0].direction, Direction::Received);
    EXPECT_NE(entries[0].note.find("unanswered"), std::string::npos) << entries[0].note;
    EXPECT_EQ(entries[1].direction, Direction::Received);
    EXPECT_EQ(ToHex(entries[1].bytes), "FF FF FF 0F 4D 00 4D F0 F0");
    EXPECT_EQ(entries[2].direction, Direction::Sent);
}

TEST_F(BootLoaderLineTest, NoBurstFramesWhileTheLoaderRuns) {
    m_line.EditDevice(0, [](SimDevice& device) { device.State().burstCommand = 1; });
    m_clock.Advance(std::chrono::seconds{5});
    // Shows that five seconds are enough for a burst. Without this the empty result at the end
    // would prove nothing.
    ASSERT_FALSE(m_line.Tick().empty());  // the device bursts in HART operation
    ASSERT_TRUE(ParseReply(m_line.Feed(Request(129, Hex("02 0D")))));
    m_clock.Advance(std::chrono::seconds{5});
    EXPECT_TRUE(m_line.Tick().empty());
}

}  // namespace
}  // namespace kv::hartsim

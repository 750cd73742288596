// The Backup NVM dialog's memory listing: the rows' layout, the 40 Read Memory frames of a load
// and the areas' order, what a failed frame does, appending and saving; then the same load
// through the real server on a pseudo-terminal from the simulated JVP2, also on a noisy line and
// a line that vanishes.
#include "dialogs/Jvp2MemoryListing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Jvp2Model.h"
#include "SimulatedLineFixture.h"
#include "kv/hartio/IKVHartIO.h"
#include "kv/hartsim/FaultInjector.h"

namespace kv::jvp2::jvp2_memory_listing_test {
namespace {

// The byte the fakes and the simulated memory hold at `address`.
std::uint8_t Pattern(std::uint32_t address) {
    return static_cast<std::uint8_t>((address * 7U + (address >> 8U)) & 0xFFU);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t end = text.find("\r\n", from);
        if (end == std::string::npos) {
            lines.push_back(text.substr(from));
            break;
        }
        lines.push_back(text.substr(from, end - from));
        from = end + 2;
    }
    return lines;
}

// The row the listing must show for the 16 pattern bytes at `address`.
std::string ExpectedRow(std::uint16_t address) {
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t i = 0; i < kMemoryRowBytes; ++i) {
        bytes.push_back(Pattern(address + i));
    }
    const std::string rows = MemoryListingRows(address, bytes);
    return rows.substr(0, rows.size() - 2);
}

// Every listed row's start address, in order, for one load.
std::vector<std::uint16_t> ListedAddresses() {
    std::vector<std::uint16_t> addresses;
    for (const MemoryArea& area : kListedMemoryAreas) {
        for (std::uint32_t a = area.start; a < area.end; a += kMemoryRowBytes) {
            addresses.push_back(static_cast<std::uint16_t>(a));
        }
    }
    return addresses;
}

class RecordingView final : public MemoryListingView {
public:
    std::vector<std::string> shown;
    std::vector<std::string> messages;
    std::vector<bool> saveEnabled;
    int waitDepth = 0;
    int waitShown = 0;

    void ShowListing(const std::string& text) override { shown.push_back(text); }
    void SetSaveEnabled(bool enabled) override { saveEnabled.push_back(enabled); }
    void SetWaitCursor(bool on) override {
        waitDepth += on ? 1 : -1;
        waitShown += on ? 1 : 0;
    }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
};

// Answers every frame with the pattern, except the `failAt`-th frame (0-based), which fails.
class PatternReader final : public MemoryFrameReader {
public:
    std::vector<std::uint16_t> asked;
    std::optional<std::size_t> failAt;

    MemoryFrameReply Read(std::uint16_t address) override {
        asked.push_back(address);
        if (failAt && asked.size() - 1 == *failAt) {
            return {std::nullopt, "frame failed"};
        }
        MemoryFrame frame{};
        for (std::size_t i = 0; i < frame.size(); ++i) {
            frame[i] = Pattern(address + static_cast<std::uint32_t>(i));
        }
        return {frame, {}};
    }
};

TEST(MemoryListingRowsTest, ARowShowsItsAddressThenSixteenBytesSplitAfterTheEighth) {
    std::vector<std::uint8_t> bytes(16);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(i);
    }
    bytes[15] = 0xAB;
    const std::string row = MemoryListingRows(0x0E00, bytes);
    EXPECT_EQ(row, "0E00   00 01 02 03 04 05 06 07   08 09 0A 0B 0C 0D 0E AB \r\n");
    EXPECT_EQ(row.size() - 2, 57U);
    // A partial row is not listed; two rows carry their own addresses.
    bytes.resize(20);
    EXPECT_EQ(Lines(MemoryListingRows(0x0FF0, bytes)).size(), 1U);
    bytes.resize(32);
    EXPECT_EQ(Lines(MemoryListingRows(0x0FF0, bytes)).at(1).substr(0, 7), "1000   ");
}

TEST(MemoryListingModelTest, ALoadReadsFortyFramesAndListsTheFourAreasInOrder) {
    RecordingView view;
    Jvp2MemoryListingModel model(view);
    PatternReader reader;
    ASSERT_TRUE(model.Load(reader));

    // 22 frames for the first area, 6 for each other one, each from the area's start.
    std::vector<std::uint16_t> frames;
    for (const MemoryArea& area : kListedMemoryAreas) {
        for (std::uint32_t a = area.start; a < area.end; a += kMemoryFrameBytes) {
            frames.push_back(static_cast<std::uint16_t>(a));
        }
    }
    EXPECT_EQ(frames.size(), 40U);
    EXPECT_EQ(reader.asked, frames);

    const std::vector<std::string> lines = Lines(model.Listing());
    const std::vector<std::uint16_t> addresses = ListedAddresses();
    ASSERT_EQ(lines.size(), 56U);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i], ExpectedRow(addresses[i])) << "row " << i;
    }
    // The bytes read past an area's end never show.
    EXPECT_EQ(model.Listing().find("1000   "), std::string::npos);

    // The loading text first, then the listing growing area by area; Save only at the end.
    ASSERT_EQ(view.shown.size(), 5U);
    EXPECT_EQ(view.shown.front(), kMemoryLoadingText);
    EXPECT_EQ(Lines(view.shown[1]).size(), 32U);
    EXPECT_EQ(Lines(view.shown[2]).size(), 40U);
    EXPECT_EQ(view.shown.back(), model.Listing());
    EXPECT_EQ(view.saveEnabled, (std::vector<bool>{false, true}));
    EXPECT_EQ(view.waitDepth, 0);
    EXPECT_EQ(view.waitShown, 1);
    EXPECT_TRUE(model.CanSave());
}

TEST(MemoryListingModelTest, ASecondLoadAppendsItsListing) {
    RecordingView view;
    Jvp2MemoryListingModel model(view);
    PatternReader reader;
    ASSERT_TRUE(model.Load(reader));
    const std::string first = model.Listing();
    ASSERT_TRUE(model.Load(reader));
    EXPECT_EQ(Lines(model.Listing()).size(), 112U);
    EXPECT_EQ(model.Listing(), first + first);
}

// A frame that fails in the first area, at an area's first frame and in the last area.
class MemoryListingFailureTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(MemoryListingFailureTest, EndsTheLoadWithItsMessageAndListsNothingOfIt) {
    RecordingView view;
    Jvp2MemoryListingModel model(view);
    PatternReader good;
    ASSERT_TRUE(model.Load(good));
    const std::string before = model.Listing();

    PatternReader reader;
    reader.failAt = GetParam();
    EXPECT_FALSE(model.Load(reader));
    EXPECT_EQ(reader.asked.size(), GetParam() + 1);  // nothing asked after the failed frame
    EXPECT_EQ(view.messages, std::vector<std::string>{"frame failed"});
    EXPECT_EQ(model.Listing(), before);
    EXPECT_EQ(view.shown.back(), before);
    EXPECT_FALSE(model.CanSave());
    EXPECT_FALSE(view.saveEnabled.back());
    EXPECT_EQ(view.waitDepth, 0);
    // Nothing is saved from a failed load.
    int asked = 0;
    EXPECT_FALSE(model.Save([&](const kv::appkit::FileChoice&) {
        ++asked;
        return std::optional<std::string>{"/tmp/never.dmp"};
    }));
    EXPECT_EQ(asked, 0);
}

INSTANTIATE_TEST_SUITE_P(Frames, MemoryListingFailureTest, ::testing::Values(3U, 22U, 39U));

class MemoryListingSaveTest : public ::testing::Test {
protected:
    kv::devframework::test::TempFolder m_temp;
    std::filesystem::path m_folder = m_temp.Path();
};

TEST_F(MemoryListingSaveTest, WritesTheListingByteForByteAfterTheSaveDialog) {
    RecordingView view;
    Jvp2MemoryListingModel model(view);
    PatternReader reader;
    ASSERT_TRUE(model.Load(reader));
    ASSERT_TRUE(model.Load(reader));
    const std::filesystem::path path = m_folder / "memory.dmp";
    std::ofstream(path) << "an older file, longer than nothing";

    kv::appkit::FileChoice seen;
    ASSERT_TRUE(model.Save([&](const kv::appkit::FileChoice& choice) {
        seen = choice;
        return std::optional<std::string>{path.string()};
    }));
    EXPECT_EQ(seen.mode, kv::appkit::FileChoice::Mode::Save);
    EXPECT_EQ(seen.defaultExtension, "dmp");
    EXPECT_EQ(seen.filter, kMemoryFileFilter);
    EXPECT_TRUE(seen.promptOverwrite);
    EXPECT_TRUE(seen.fileName.empty());

    std::ifstream in(path, std::ios::binary);
    const std::string written{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(written, model.Listing());
    EXPECT_TRUE(view.messages.empty());
}

TEST_F(MemoryListingSaveTest, CancelWritesNothingAndAnUnwritableFileSaysSo) {
    RecordingView view;
    Jvp2MemoryListingModel model(view);
    PatternReader reader;
    // Nothing loaded yet: nothing to save.
    EXPECT_FALSE(model.CanSave());
    ASSERT_TRUE(model.Load(reader));
    EXPECT_FALSE(model.Save([](const kv::appkit::FileChoice&) { return std::nullopt; }));
    EXPECT_TRUE(view.messages.empty());
    EXPECT_FALSE(model.Save([&](const kv::appkit::FileChoice&) {
        return std::optional<std::string>{(m_folder / "missing" / "memory.dmp").string()};
    }));
    EXPECT_EQ(view.messages, std::vector<std::string>{kMemoryFileFailedText});
    EXPECT_TRUE(model.CanSave());
}

// ---- through the real server from the simulated JVP2 ------------------------------------------

class MemoryListingLineTest : public kv::devframework::test::SimulatedLineTest {
protected:
    void SetUp() override {
        kv::hartsim::Jvp2Options options;
        m_line.AddDevice(kv::hartsim::Jvp2DeviceState(options, 0));
        m_model = kv::hartsim::Jvp2Model::Install(m_line, 0, options);
        m_line.EditDevice(0, [&](kv::hartsim::SimDevice&) {
            std::vector<std::uint8_t> bytes;
            for (std::uint32_t a = 0x0C80; a < 0x1020; ++a) {
                bytes.push_back(Pattern(a));
            }
            m_model->WriteMemory(0x0C80, bytes);
        });
        ASSERT_NO_FATAL_FAILURE(StartLine());
        ASSERT_EQ(m_server->SetPollingAddress(0), S_OK);
        std::int16_t error = 0;
        std::int16_t status = 0;
        ASSERT_EQ(m_server->Connect(&error, &status), S_OK);
        ASSERT_EQ(error, 0);
    }

    std::shared_ptr<kv::hartsim::Jvp2Model> m_model;
};

TEST_F(MemoryListingLineTest, ListsTheDevicesMemoryAlsoWhenRepliesAreLostOrRefusedOnce) {
    // A lost reply, a busy answer, one from another address and a bad checksum on the way,
    // each followed by a good reply: the server asks again and the listing is the device's
    // memory.
    using kv::hartsim::FaultKind;
    m_line.ScriptFaults(0, {{FaultKind::NoReply},
                            {FaultKind::None},
                            {FaultKind::Busy},
                            {FaultKind::None},
                            {FaultKind::WrongAddress},
                            {FaultKind::None},
                            {FaultKind::None},
                            {FaultKind::BadChecksum}});
    RecordingView view;
    Jvp2MemoryListingModel model(view);
    ServerMemoryFrameReader reader(*m_server);
    ASSERT_TRUE(model.Load(reader)) << (view.messages.empty() ? "" : view.messages.front());
    const std::vector<std::string> lines = Lines(model.Listing());
    const std::vector<std::uint16_t> addresses = ListedAddresses();
    ASSERT_EQ(lines.size(), addresses.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i], ExpectedRow(addresses[i])) << "row " << i;
    }
}

// The first frame fails for good: answered well-formed but with only ten of its 24 bytes,
// refused on every try, or the line is gone. The message names the frame and why.
enum class FirstFrame { Refused, Short, LineGone };

struct FirstFrameCase {
    const char* name;
    FirstFrame how;
    const char* why;  // the message's end; empty: any explanation
};

TEST_F(MemoryListingLineTest, AFirstFrameThatFailsForGoodEndsTheLoadWithoutAListing) {
    const FirstFrameCase cases[] = {
        {"cut short by the device", FirstFrame::Short, "the reply held fewer than 24 bytes."},
        {"refused with response code 2", FirstFrame::Refused, ""},
        {"line gone", FirstFrame::LineGone, ""},
    };
    for (const FirstFrameCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.how == FirstFrame::LineGone) {
            m_serial->Stop();
        } else if (c.how == FirstFrame::Short) {
            m_line.EditDevice(0,
                              [&](kv::hartsim::SimDevice&) { m_model->SetMemoryReplyBytes(10); });
        } else {
            m_line.ScriptFaults(0, std::vector<kv::hartsim::Fault>(
                                       4, {kv::hartsim::FaultKind::ResponseCode, 2, 0}));
        }
        RecordingView view;
        Jvp2MemoryListingModel model(view);
        ServerMemoryFrameReader reader(*m_server);
        EXPECT_FALSE(model.Load(reader));
        ASSERT_EQ(view.messages.size(), 1U);
        const std::string start = "Reading the memory at 0E00 failed: ";
        EXPECT_EQ(view.messages.front().rfind(start, 0), 0U) << view.messages.front();
        EXPECT_GT(view.messages.front().size(), start.size()) << "the message says why";
        if (*c.why != '\0') {
            EXPECT_EQ(view.messages.front(), start + c.why);
        }
        EXPECT_TRUE(model.Listing().empty());
        EXPECT_FALSE(model.CanSave());
        EXPECT_EQ(view.shown.back(), "") << "nothing of the short reply is listed";
        m_line.EditDevice(
            0, [&](kv::hartsim::SimDevice&) { m_model->SetMemoryReplyBytes(kMemoryFrameBytes); });
    }
}

}  // namespace
}  // namespace kv::jvp2::jvp2_memory_listing_test

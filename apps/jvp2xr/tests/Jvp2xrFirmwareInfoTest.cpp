// Firmware Information of Orlent JVP II XR: the texts from the simulated positioner through the
// real server (open and guarded memory), and by a scripted memory link the failures (identity
// unreadable, layout unreadable, CRC mismatch, guard refused).

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <span>

#include "Jvp2xrMonitorFixture.h"
#include "io/ProcessHartIO.h"
#include "kv/hartio/IKVHartIO.h"
#include "nvm/NvmBackup.h"
#include "nvm/NvmImage.h"
#include "nvm/ServerNvmLink.h"
#include "startup/Jvp2xrGlobals.h"
#include "status/Jvp2xrFirmwareInfo.h"

namespace kv::jvp2xr {
namespace {

using FirmwareReply = std::array<std::uint8_t, kv::appkit::kNvmReplyBytes>;

// Scripted memory link: each call returns what the test put in the public fields, and an empty
// optional stands for a read that failed. The counters let a test see which calls the code under
// test made.
class FirmwareScriptedLink final : public kv::appkit::NvmLink {
public:
    std::optional<FirmwareReply> identity;
    std::optional<FirmwareReply> layout;
    bool guardTaken = true;
    int guardWrites = 0;
    int memoryReads = 0;

    // The address is ignored, so a read at one address gets the same reply as a read at another.
    std::optional<FirmwareReply> ReadMemory(std::uint16_t) override {
        ++memoryReads;
        return layout;
    }
    std::optional<FirmwareReply> ReadIdentity() override { return identity; }
    // The guard bytes are not looked at. Only the number of attempts is kept, and guardTaken
    // decides whether the write counts as accepted.
    bool WriteGuard(std::span<const std::uint8_t>) override {
        ++guardWrites;
        return guardTaken;
    }
    std::optional<std::uint8_t> ReadChecksumStatus() override { return 0; }
};

// Builds an identity reply: the tag in the first two bytes, high byte first, then the text. Tag
// 0x1234 gives 0x12, 0x34 and is expected back as the decimal text "4660". The text is cut at
// kNvmIdentityBytes, and the bytes after a shorter one stay zero.
FirmwareReply FirmwareIdentityReply(std::uint16_t tag, const char* text) {
    FirmwareReply r{};
    r[0] = static_cast<std::uint8_t>(tag >> 8);
    r[1] = static_cast<std::uint8_t>(tag);
    for (std::size_t i = 0; text[i] != 0 && i < kv::appkit::kNvmIdentityBytes; ++i) {
        r[2 + i] = static_cast<std::uint8_t>(text[i]);
    }
    return r;
}

// Builds the reply that carries the layout record, which starts at byte 2 as the identity text
// does. For a bad record one bit of reply byte 6, byte 4 of the record, is flipped after the
// record was built, so that content and checksum no longer agree.
FirmwareReply FirmwareLayoutReply(std::uint16_t version, bool goodCrc) {
    FirmwareReply r{};
    const auto record = kv::appkit::NvmLayoutRecord(version, "KV");
    std::copy(record.begin(), record.end(), r.begin() + 2);
    if (!goodCrc) {
        r[6] ^= 0x01;
    }
    return r;
}

TEST(Jvp2xrFirmwareTextsTest, EachFailedReadLeavesItsFieldsEmpty) {
    struct Case {
        const char* what;
        std::optional<FirmwareReply> identity;
        std::optional<FirmwareReply> layout;
        bool guardTaken;
        Jvp2xrFirmwareTexts texts;
        int guardWrites;
    };
    // The rows differ in which read fails. In the guarded row the layout reply is good, yet the
    // version has to stay empty: the tag 0xBEEB (48875) alone must stop the layout from being
    // used.
    const Case cases[] = {
        {"all read",
         FirmwareIdentityReply(0x1234, "2.07 BUILD"),
         FirmwareLayoutReply(5, true),
         true,
         {"51201", "3.3.0", "2.07 BUILD", "4660", "5"},
         0},
        {"CRC mismatch",
         FirmwareIdentityReply(0x0001, "0713"),
         FirmwareLayoutReply(5, false),
         true,
         {"51201", "3.3.0", "0713", "1", ""},
         0},
        {"layout unread",
         FirmwareIdentityReply(0x0001, "0713"),
         std::nullopt,
         true,
         {"51201", "3.3.0", "0713", "1", ""},
         0},
        {"guarded",
         FirmwareIdentityReply(0xBEEB, "0713"),
         FirmwareLayoutReply(5, true),
         true,
         {"51201", "3.3.0", "0713", "48875", ""},
         0},
        {"identity unreadable",
         std::nullopt,
         FirmwareLayoutReply(5, true),
         true,
         {"51201", "3.3.0", "", "", ""},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FirmwareScriptedLink link;
        link.identity = c.identity;
        link.layout = c.layout;
        link.guardTaken = c.guardTaken;
        // The device id is the first number in decimal, 0xC801 = 51201, and the other three make
        // up "3.3.0". Both come from the caller and not from the link, which is why they are
        // filled in even when the identity is unreadable.
        EXPECT_EQ(ReadJvp2xrFirmwareTexts(link, {0xC801, 3, 3, 0}), c.texts);
        EXPECT_EQ(link.guardWrites, c.guardWrites) << "a guarded memory is not opened here";
    }
}

// Runs the same read through the real server against the simulated positioner, so that the
// commands on the wire can be checked as well.
class Jvp2xrFirmwareInfoTest : public test::Jvp2xrMonitorLine {
protected:
    Jvp2xrFirmwareInfoTest() { ResetJvp2xr(); }

    // Starts a Monitor, then reads the texts over a link to the process's server. A failed ASSERT
    // leaves just the lambda, so the texts come back empty and the test goes on with them.
    Jvp2xrFirmwareTexts ReadTexts() {
        Jvp2xrFirmwareTexts texts;
        RunProgram([&] {
            Jvp2xrMonitorModel monitor(m_view);
            ASSERT_TRUE(monitor.OnInitDialog());
            // Drops the commands of the Monitor's start, so that the tests count those of the
            // firmware read alone.
            ClearWire();
            if (m_beforeRead) {
                m_beforeRead();
            }
            const KvComPtr<IKVHartIO> server = kv::devframework::ProcessHartIO();
            ASSERT_TRUE(server);
            kv::appkit::ServerNvmLink link(*server, Jvp2xr().parameters);
            texts = ReadJvp2xrFirmwareTexts(link, BoundFirmwareIdentity());
        });
        return texts;
    }

    // Optional hook, run after the Monitor has started and before the first firmware read. Faults
    // set here therefore do not disturb the start.
    std::function<void()> m_beforeRead;
};

TEST_F(Jvp2xrFirmwareInfoTest, ShowsTheModelsIdentityAndLayoutVersion) {
    StartLine();
    const Jvp2xrFirmwareTexts texts = ReadTexts();
    std::uint16_t version = 0;
    Device([&](kv::hartsim::Jvp2XrModel& d) {
        // The version is stored low byte first: bytes 05 00 would give 5. The expected value is
        // taken from the model's own memory and not written into the test.
        version = static_cast<std::uint16_t>(d.Memory()[0] | d.Memory()[1] << 8);
    });
    EXPECT_EQ(texts, (Jvp2xrFirmwareTexts{"51201", "3.3.0", "0713", "1", std::to_string(version)}));
    // Two of the four reads belong to the identity and two to the layout. The guarded device below
    // stops after the first two.
    EXPECT_EQ(Commands(false), (std::vector<int>{129, 129, 129, 129})) << "no guard written";
}

TEST_F(Jvp2xrFirmwareInfoTest, AGuardedDeviceKeepsItsMemoryAndNvmVersionEmpty) {
    kv::hartsim::Jvp2XrOptions options;
    options.guardedMemory = true;
    StartLine(options);
    const Jvp2xrFirmwareTexts texts = ReadTexts();
    EXPECT_EQ(texts, (Jvp2xrFirmwareTexts{"51201", "3.3.0", "0713", "48875", ""}));
    EXPECT_EQ(Commands(false), (std::vector<int>{129, 129}));
}

TEST_F(Jvp2xrFirmwareInfoTest, ALostIdentityReplyLeavesBuiltAndCheckSumEmpty) {
    StartLine();
    m_beforeRead = [this] {
        // Eight silent answers in a row, so that a repeated request would stay unanswered too.
        m_line.ScriptFaults(0, std::vector<kv::hartsim::Fault>(
                                   8, kv::hartsim::Fault{kv::hartsim::FaultKind::NoReply}));
    };
    const Jvp2xrFirmwareTexts texts = ReadTexts();
    EXPECT_EQ(texts.built, "");
    EXPECT_EQ(texts.checkSum, "");
    EXPECT_EQ(texts.deviceId, "51201");
    EXPECT_EQ(texts.version, "3.3.0");
}

}  // namespace
}  // namespace kv::jvp2xr

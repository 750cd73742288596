/*
 * Runs the NVM backup against the simulated adapter through the real server, then checks the file
 * written, the boxes shown and the requests on the wire. All tests but the whole-memory one go
 * through OnBackupNvm with scripted dialog hooks; that one calls BackupNvm on a server link
 * directly. The adapter has to be started first, because the hooks, the device variables and the
 * bound values all belong to the running program. Tests that count memory reads clear the wire
 * after the start, so that start-up traffic is not counted.
 */
#include "datafile/PallasNvmBackup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "PallasLineFixture.h"
#include "PallasMemory.h"
#include "kv/hartsim/FaultInjector.h"
#include "kv/platform/Notifier.h"
#include "nvm/NvmProgressModel.h"
#include "nvm/ServerNvmLink.h"

namespace kv::pallas {
namespace pallas_nvm_backup_test {

using test::WireRequest;
using Variant = kv::hartsim::PallasOptions::Variant;
using Bytes = std::vector<std::uint8_t>;

constexpr int kMemoryRead = 129;

// A file that cannot be opened gives an empty vector, not an error, so callers check the size
// before they index into the bytes.
Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class PallasNvmBackupTest : public test::PallasLineTest {
protected:
    // The dialog as it runs: the file dialog answers `path` (empty: cancel), then the backup.
    NvmBackupHooks Hooks(const std::string& path) {
        NvmBackupHooks hooks;
        // The path is captured by value because callers pass temporaries that are gone by the time
        // the dialog asks.
        hooks.chooser = [this, path](const kv::appkit::FileChoice& choice)
            -> std::optional<std::string> {
            m_choices.push_back(choice);
            return path.empty() ? std::nullopt : std::optional<std::string>(path);
        };
        hooks.runDialog = [this](kv::appkit::NvmProgressModel& model) {
            ++m_dialogs;
            // Without a chosen file the backup never starts, so no caption is recorded and the
            // caller sees a cancel.
            if (!model.ChooseFile()) {
                return IDCANCEL;
            }
            model.RunBackup([this, &model] { m_captions.push_back(model.Caption()); });
            return IDOK;
        };
        return hooks;
    }
    // Matches only requests whose second field is -1, the value for a command without a
    // sub-command; a request with any other value there is not counted.
    std::size_t Count(int command) {
        const std::vector<WireRequest> wire = WireByData();
        return static_cast<std::size_t>(std::ranges::count(wire, WireRequest{command, -1}));
    }
    // The device variable's own copy, separate from the bound HWRev in the shell. The result of
    // the lookup is used unchecked, so the adapter's variables must be loaded.
    std::uint8_t DeviceRevision() {
        return kv::devframework::FindDeviceVariable("HWRev", true)->Value(std::uint8_t{});
    }

    int m_dialogs = 0;
    std::vector<kv::appkit::FileChoice> m_choices;
    std::vector<std::string> m_captions;
};

TEST_F(PallasNvmBackupTest, ByLayoutTheFileHoldsTheHeaderAndTheMemory) {
    ASSERT_NO_FATAL_FAILURE(StartAsProgram({}));
    // Taken before the backup, which changes the revision while it runs; the last two checks
    // compare against it.
    const std::uint8_t revision = DeviceRevision();
    const std::string path = PathOf("adapter.nvm");
    ClearWire();

    OnBackupNvm(Hooks(path));

    const Bytes file = ReadBytes(path);
    // Has to stop the test on a wrong size: the checks below index and build iterators into the
    // first 44 bytes.
    ASSERT_EQ(file.size(), kv::appkit::kNvmFileBytes);
    const auto memory = m_model->Memory();
    // The header takes the first 44 bytes and the memory image fills the rest of the file.
    EXPECT_TRUE(std::equal(file.begin() + 44, file.end(), memory.begin()));
    EXPECT_EQ(std::string(file.begin() + 7, file.begin() + 11), "0713");
    // Read up to the first zero byte, so this also relies on the text being terminated inside the
    // header.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data() + 17)),
              kv::appkit::kNvmToolText);
    EXPECT_EQ(Bytes(file.begin() + 40, file.begin() + 44), (Bytes{0x01, 0x00, 0, 0}));
    // The cast drops the top three bits before the shift back, leaving the low five: 0x2A becomes
    // 0x150, is cut to 0x50 and ends as 0x0A.
    EXPECT_EQ(file[4], static_cast<std::uint8_t>(revision << 3) >> 3);
    // The low 24 bits of the device ID, lowest byte first: bytes 12 34 56 stand for 0x563412.
    EXPECT_EQ(file[0] | file[1] << 8 | file[2] << 16, Shell().boundValues.DeviceID & 0xFFFFFF);
    EXPECT_EQ(m_notifier.Boxes().size(), 1U);
    EXPECT_EQ(m_notifier.Boxes()[0].text, "The NVM has been saved to " + path);
    EXPECT_EQ(Count(130), 0U) << "no guard";
    EXPECT_EQ(Count(42), 0U) << "no reset";
    ASSERT_FALSE(m_captions.empty());
    EXPECT_EQ(m_captions.back(), "Backing up NVM ... 100% completed");
    ASSERT_EQ(m_choices.size(), 1U);
    EXPECT_EQ(m_choices[0].defaultExtension, "nvm");
    EXPECT_EQ(DeviceRevision(), revision) << "put back";
    EXPECT_EQ(Shell().boundValues.HWRev, revision);
}

TEST_F(PallasNvmBackupTest, ThirtyByteRecordsTakeTwoReadsForTheRecordAndTwoForItsMirror) {
    const kv::appkit::NvmLayout* jm = kv::appkit::FindNvmLayout(1, 8);
    ASSERT_NE(jm, nullptr);
    const kv::appkit::NvmRecord last = jm->records.back();
    // The expected counts below hold only for this length: 30 bytes split into a read of 22 and
    // one of 8.
    ASSERT_EQ(last.length, 30U);
    kv::hartsim::PallasOptions options;
    // Must be the same layout as the one looked up above, or the record offsets would not fit the
    // simulated memory.
    options.memoryLayout = {kv::hartsim::kvmemory::Family::Jm, 8};
    ASSERT_NO_FATAL_FAILURE(StartAsProgram(options));
    ClearWire();

    OnBackupNvm(Hooks(PathOf("jm.nvm")));

    EXPECT_EQ(ReadBytes(PathOf("jm.nvm")).size(), kv::appkit::kNvmFileBytes);
    // The memory reads by address (a repeated frame in a row, the server's retry, counts once).
    std::vector<std::size_t> addresses;
    const std::vector<Bytes> frames = Frames();
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const Bytes data = test::RequestData(frames[i]);
        const bool repeat = i > 0 && frames[i] == frames[i - 1];
        // The size test comes before data[2] is looked at; a request with other data is no
        // candidate for an address.
        if (!repeat && test::DecodeRequest(frames[i]).command == kMemoryRead && data.size() == 3 &&
            data[2] == 130) {
            // The address is sent high byte first: 0x01 and 0x2C give 300.
            addresses.push_back(static_cast<std::size_t>(data[0] << 8 | data[1]));
        }
    }
    // Counts reads by their start address in a half-open range. A record at 1000 is read at 1000
    // and 1022 and its mirror at 1030 and 1052, so each range holds two.
    const auto in = [&addresses](std::size_t from, std::size_t to) {
        return std::ranges::count_if(addresses, [&](std::size_t a) { return a >= from && a < to; });
    };
    EXPECT_EQ(in(last.offset, last.offset + 30), 2) << "22 bytes, then 8";
    EXPECT_EQ(in(last.offset + 30, last.offset + 60), 2) << "its mirror the same";
}

TEST_F(PallasNvmBackupTest, WholeMemoryReadsEveryByteThroughTheServer) {
    ASSERT_NO_FATAL_FAILURE(StartAsProgram({}));
    kv::appkit::ServerNvmLink link(*m_server.Get(), Shell().parameters);
    kv::appkit::NvmBackupOptions options;
    // Makes the backup step through the complete memory instead of following the records of the
    // layout.
    options.wholeMemory = true;
    ClearWire();

    EXPECT_EQ(kv::appkit::BackupNvm(PathOf("whole.nvm"), link, options), kv::appkit::kNvmSaved);

    // The layout read at 0 and the first step are one frame in a row, counted once.
    EXPECT_EQ(Count(kMemoryRead), 373U + 2) << "the steps and two identity reads";
    const Bytes file = ReadBytes(PathOf("whole.nvm"));
    ASSERT_EQ(file.size(), kv::appkit::kNvmFileBytes);
    EXPECT_TRUE(std::equal(file.begin() + 44, file.end(), m_model->Memory().begin()));
}

// The guarded procedure: the question, the guard before the memory, the reset after.
struct GuardCase {
    const char* name;
    Variant variant;
    std::vector<int> answers;  // to the boxes before the result
    bool chooseFile;
    // Whether the first box is the reset question.
    bool asked;
    // Expected number of 130s, the guard sent before the memory is read.
    std::size_t guards;
    // Expected number of 42s, the reset sent after it.
    std::size_t resets;
    bool saved;
};

class PallasGuardTest : public PallasNvmBackupTest,
                        public ::testing::WithParamInterface<GuardCase> {};

TEST_P(PallasGuardTest, AsksGuardsAndResetsOnlyAMarkedDevice) {
    const GuardCase& c = GetParam();
    kv::hartsim::PallasOptions options;
    options.variant = c.variant;
    ASSERT_NO_FATAL_FAILURE(StartAsProgram(options));
    // Answers are queued before the run, since the boxes come up inside OnBackupNvm.
    for (const int answer : c.answers) {
        m_notifier.QueueAnswer(answer);
    }
    const std::string path = PathOf("guarded.nvm");
    ClearWire();

    OnBackupNvm(Hooks(c.chooseFile ? path : ""));

    // The empty check comes first because a run without any box has no element 0.
    const bool asked = !m_notifier.Boxes().empty() &&
                       m_notifier.Boxes()[0].text == kNvmResetQuestion;
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(Count(130), c.guards);
    EXPECT_EQ(Count(42), c.resets);
    EXPECT_EQ(std::filesystem::exists(path), c.saved);
    if (!c.chooseFile) {
        EXPECT_EQ(Count(kMemoryRead), 1U) << "only the marker's identity read";
    }
    if (c.resets > 0) {
        EXPECT_EQ(WireByData().back(), (WireRequest{42, -1})) << "the reset comes last";
    }
}

// The third row shows the order: the question is answered Yes, yet cancelling the file dialog
// leaves the device without guard or reset, so neither is sent before a file is chosen.
const GuardCase kGuardCases[] = {
    {"GuardedYes", Variant::GuardedFirmware, {IDYES}, true, true, 1, 1, true},
    {"GuardedNo", Variant::GuardedFirmware, {IDNO}, true, true, 0, 0, false},
    {"GuardedCancelledFileDialog", Variant::GuardedFirmware, {IDYES}, false, true,
     0, 0, false},
    {"UnguardedCancelledFileDialog", Variant::Pallas, {}, false, false, 0, 0, false},
};

// The row names become part of the test names, so they have to be unique and free of blanks and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Markers, PallasGuardTest, ::testing::ValuesIn(kGuardCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PallasNvmBackupTest, AChecksumErrorIsAskedAndTheCorruptRecordFailsTheBackup) {
    kv::hartsim::PallasOptions options;
    options.variant = Variant::MemoryChecksumError;
    ASSERT_NO_FATAL_FAILURE(StartAsProgram(options));
    // Yes lets the backup go on past the checksum question, so that it reaches the corrupt record.
    m_notifier.QueueAnswer(IDYES);
    const std::string path = PathOf("corrupt.nvm");

    OnBackupNvm(Hooks(path));

    std::vector<std::string> texts = BoxTexts();
    EXPECT_EQ(texts, (std::vector<std::string>{kv::appkit::kNvmChecksumQuestion,
                                               kv::appkit::kNvmDumpFailure, "Failed"}));
    EXPECT_FALSE(std::filesystem::exists(path)) << "nothing written";
}

TEST_F(PallasNvmBackupTest, AnUnreadableIdentityFailsBeforeAnyGuardOrReset) {
    kv::hartsim::PallasOptions options;
    options.variant = Variant::GuardedFirmware;
    ASSERT_NO_FATAL_FAILURE(StartAsProgram(options));
    // Set only after the start, which needs a line that answers; from here on every reply is lost.
    m_line.SetFaultRate(kv::hartsim::FaultKind::NoReply, 1.0);
    const std::string path = PathOf("silent.nvm");

    OnBackupNvm(Hooks(path));

    m_line.SetFaultRate(kv::hartsim::FaultKind::NoReply, 0.0);
    // The reset question is absent from the list: with the identity unread, the marker that would
    // call for it is unknown.
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{kv::appkit::kNvmLayoutFailure, "Failed"}));
    EXPECT_EQ(Count(130), 0U);
    EXPECT_EQ(Count(42), 0U);
    EXPECT_FALSE(std::filesystem::exists(path));
}

// The bound revision byte while the backup runs (the header stores it shifted right by 3),
// and the device's own byte put back afterwards.
TEST_F(PallasNvmBackupTest, BehindAShiftingMultiplexerTheRevisionIsShiftedTwice) {
    ASSERT_NO_FATAL_FAILURE(StartAsProgram({}));
    // Small enough to survive both shifts in one byte: 0x03 shifted by 3 is 0x18, and by 3 again
    // 0xC0.
    const std::uint8_t revision = 0x03;
    kv::devframework::FindDeviceVariable("HWRev", true)->SetValue(&revision, 1);
    // Only a ConnMux connection with type 3 or 5 shifts twice; the modem row has type 3 as well
    // and still shifts once, so both fields decide.
    const struct {
        int state;
        std::uint8_t muxType;
        std::uint8_t bound;
    } cases[] = {{kv::devframework::ConnModem, 3, 0x18}, {kv::devframework::ConnMux, 3, 0xC0},
                 {kv::devframework::ConnMux, 5, 0xC0}, {kv::devframework::ConnMux, 1, 0x18}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.state) + "/" + std::to_string(c.muxType));
        Shell().launch.connectionState = c.state;
        Shell().launch.muxType = c.muxType;
        // No byte equals -1, so a dialog that never ran fails the comparison.
        int bound = -1;
        NvmBackupHooks hooks = Hooks("");
        // The shifted value exists only while the dialog is up, so it is sampled here; the cancel
        // then ends the run without a backup.
        hooks.runDialog = [&bound](kv::appkit::NvmProgressModel&) {
            bound = Shell().boundValues.HWRev;
            return IDCANCEL;
        };
        OnBackupNvm(hooks);
        EXPECT_EQ(bound, c.bound);
        EXPECT_EQ(Shell().boundValues.HWRev, revision);
        EXPECT_EQ(DeviceRevision(), revision);
    }
}

}  // namespace pallas_nvm_backup_test
}  // namespace kv::pallas

/*
 * Runs the NVM dump and backup against a fake device memory and checks the reads issued, the boxes
 * shown, the guard writes and the file left on disk. Tests build a valid memory image, spoil or
 * refuse part of it, run the dump or the whole backup, then compare the fake's records with exact
 * expectations. The scripted notifier must exist, with its answers queued, before the backup
 * starts, because the backup asks its questions while it runs. The cancel test drives the same
 * backup through the progress model.
 */
#include "nvm/NvmBackup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ScratchFolders.h"
#include "kv/platform/Notifier.h"
#include "nvm/NvmProgressModel.h"

namespace kv::appkit {
namespace nvm_backup_test {

// The device's memory commands over an image the test builds; records every memory read.
class FakeNvmLink final : public NvmLink {
public:
    // Builds a reply as the address, high byte first, followed by kNvmReadStep bytes of memory.
    // Near the end of the memory the loop stops early and the rest of the reply stays zero.
    std::optional<std::array<std::uint8_t, kNvmReplyBytes>> ReadMemory(
        std::uint16_t address) override {
        // Recorded before the refusal check, so refused reads count too and a test sees every
        // attempt, retries included.
        reads.push_back(address);
        if (failReadsFrom && address >= *failReadsFrom) {
            return std::nullopt;
        }
        std::array<std::uint8_t, kNvmReplyBytes> reply{};
        reply[0] = static_cast<std::uint8_t>(address >> 8);
        reply[1] = static_cast<std::uint8_t>(address);
        for (std::size_t i = 0; i < kNvmReadStep && address + i < memory.size(); ++i) {
            reply[2 + i] = memory[address + i];
        }
        return reply;
    }
    // The reply starts with the tag, high byte first, where the header file stores it low byte
    // first. Up to ten characters of text follow, and a shorter text such as "0713" leaves zeros
    // behind it.
    std::optional<std::array<std::uint8_t, kNvmReplyBytes>> ReadIdentity() override {
        ++identityReads;
        if (!identityAnswers) {
            return std::nullopt;
        }
        std::array<std::uint8_t, kNvmReplyBytes> reply{};
        reply[0] = static_cast<std::uint8_t>(identityTag >> 8);
        reply[1] = static_cast<std::uint8_t>(identityTag);
        std::copy_n(identityText.begin(), std::min<std::size_t>(identityText.size(), 10),
                    reply.begin() + 2);
        return reply;
    }
    bool WriteGuard(std::span<const std::uint8_t> guard) override {
        guards.emplace_back(guard.begin(), guard.end());
        return true;
    }
    std::optional<std::uint8_t> ReadChecksumStatus() override { return checksumStatus; }

    NvmImage memory{};
    std::vector<std::uint16_t> reads;
    // Reads at this address and above are refused; with no value, no read is refused.
    std::optional<std::uint16_t> failReadsFrom;
    bool identityAnswers = true;
    std::uint16_t identityTag = 0x0001;
    std::string identityText = "0713";
    int identityReads = 0;
    std::vector<std::vector<std::uint8_t>> guards;
    std::uint8_t checksumStatus = 0;
};

// A memory in the layout of (family, version), every record and mirror valid.
void FillLayout(NvmImage& memory, int family, int version, const char* tag) {
    const NvmLayout* layout = FindNvmLayout(family, version);
    ASSERT_NE(layout, nullptr);
    const auto head = NvmLayoutRecord(static_cast<std::uint16_t>(version), tag);
    std::ranges::copy(head, memory.begin());
    std::ranges::copy(head, memory.begin() + kNvmLayoutRecordBytes);
    for (std::size_t r = 1; r < layout->records.size(); ++r) {
        for (std::size_t copy = 0; copy < 2; ++copy) {
            const std::size_t at = layout->records[r].offset + copy * layout->records[r].length;
            memory[at] = static_cast<std::uint8_t>(r);
            NvmSetRecordCrc(memory, at, layout->records[r].length);
        }
    }
}

// Counts the reads that start in [from, to). A read that starts below the range and runs into it
// is not counted, which lets the tests tell record reads from mirror reads.
std::size_t ReadsIn(const std::vector<std::uint16_t>& reads, std::size_t from, std::size_t to) {
    return static_cast<std::size_t>(std::ranges::count_if(
        reads, [&](std::uint16_t a) { return a >= from && a < to; }));
}

class NvmBackupTest : public ::testing::Test {
protected:
    std::string PathOf(const char* name) const { return (m_folders.Root() / name).string(); }
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : m_notifier.Boxes()) {
            texts.push_back(box.text);
        }
        return texts;
    }

    kv::launcher::test::ScratchFolders m_folders;
    // The backup is not handed this object, yet its boxes arrive here; constructing a notifier is
    // what puts it in place.
    kv::platform::ScriptedNotifier m_notifier;
    FakeNvmLink m_link;
};

// A read brings 22 bytes, so the 30-byte record at 12 takes reads at 12 and 34, and its mirror at
// 42 takes reads at 42 and 64. The six-byte layout record needs one read per copy. Progress moves
// once per record with its mirror: two records give 50 and 100. The comparison ends at 72, which
// is 12 + 2 * 30.
TEST_F(NvmBackupTest, AThirtyByteRecordAndItsMirrorTakeTwoReadsEach) {
    const NvmRecord records[] = {{0, 6}, {12, 30}};
    const auto head = NvmLayoutRecord(8, "JM");
    std::ranges::copy(head, m_link.memory.begin());
    std::ranges::copy(head, m_link.memory.begin() + 6);
    NvmSetRecordCrc(m_link.memory, 12, 30);
    NvmSetRecordCrc(m_link.memory, 42, 30);
    std::vector<int> percents;
    NvmImage image{};

    EXPECT_EQ(DumpNvmByLayout(m_link, image, records, [&](int p) { percents.push_back(p); }), 0);

    EXPECT_EQ(m_link.reads, (std::vector<std::uint16_t>{0, 6, 12, 34, 42, 64}));
    EXPECT_EQ(percents, (std::vector<int>{50, 100}));
    EXPECT_TRUE(std::equal(image.begin(), image.begin() + 72, m_link.memory.begin()));
}

TEST_F(NvmBackupTest, ARecordFailingItsThreeTriesFailsTheDump) {
    // The expected counts pin the order within a try: the record is read and checked first, and
    // the mirror only once the record is good. A bad record therefore gives 3 and 0 reads, while a
    // bad mirror gives 3 and 3, because each new try starts again at the record.
    const struct {
        const char* name;
        std::size_t spoil;             // byte spoiled
        std::size_t recordReads;       // reads of the record's span
        std::size_t mirrorReads;
    } cases[] = {{"record", 12, 3, 0}, {"mirror", 12 + 10, 3, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeNvmLink link;
        const NvmRecord records[] = {{0, 6}, {12, 10}};
        std::ranges::copy(NvmLayoutRecord(7, "KV"), link.memory.begin());
        std::ranges::copy(NvmLayoutRecord(7, "KV"), link.memory.begin() + 6);
        NvmSetRecordCrc(link.memory, 12, 10);
        NvmSetRecordCrc(link.memory, 22, 10);
        // Flipped after the CRCs are set, so the stored CRC no longer matches the data.
        link.memory[c.spoil] ^= 0x40;
        NvmImage image{};
        EXPECT_EQ(DumpNvmByLayout(link, image, records, {}), 1);
        EXPECT_EQ(ReadsIn(link.reads, 12, 22), c.recordReads);
        EXPECT_EQ(ReadsIn(link.reads, 22, 32), c.mirrorReads);
    }
}

// 8192 bytes in steps of 22 need 373 reads, as 372 reads cover only 8184. The last read is moved
// back to 8170 so that it ends exactly at the end of the memory, and overlaps the one before it by
// 14 bytes. The marker in the last byte shows that this tail lands in the right place.
TEST_F(NvmBackupTest, WholeMemoryReadsEveryStepAndTheLastAtTheEnd) {
    std::vector<int> percents;
    NvmImage image{};
    m_link.memory[kNvmBytes - 1] = 0x77;
    EXPECT_EQ(DumpWholeNvm(m_link, image, [&](int p) { percents.push_back(p); }), 0);
    EXPECT_EQ(m_link.reads.size(), 373U);
    EXPECT_EQ(m_link.reads.back(), kNvmBytes - kNvmReadStep);
    EXPECT_EQ(image[kNvmBytes - 1], 0x77);
    EXPECT_EQ(percents.front(), 0);
    EXPECT_EQ(percents.back(), 100);
}

// The backup as a whole: which boxes, which guard writes, whether a file was written.
struct BackupCase {
    const char* name;
    std::uint16_t tag;
    bool identityAnswers;
    std::uint8_t checksumStatus;
    std::vector<int> answers;  // to the questions
    bool interactive;
    int result;
    // Texts expected in order. A saved backup shows none of its own here; the message about
    // success comes from the progress model.
    std::vector<std::string> boxes;
    std::size_t guards;
};

class NvmBackupFlowTest : public NvmBackupTest, public ::testing::WithParamInterface<BackupCase> {};

TEST_P(NvmBackupFlowTest, TellsItsOutcomeAndWritesOnlyAWholeMemory) {
    const BackupCase& c = GetParam();
    FillLayout(m_link.memory, 0, 7, "KV");
    m_link.identityTag = c.tag;
    m_link.identityAnswers = c.identityAnswers;
    m_link.checksumStatus = c.checksumStatus;
    for (const int answer : c.answers) {
        m_notifier.QueueAnswer(answer);
    }
    NvmBackupOptions options;
    options.interactive = c.interactive;
    options.deviceId = 0x0A0B0C;
    // The shift is done before the mask: 41 << 3 is 328, and 328 & 0xFF is 72. The header holds
    // that value shifted back by three, so byte 4 is 9 and not 41.
    options.hwRev = 41 << 3 & 0xFF;
    const std::string path = PathOf("backup.nvm");

    EXPECT_EQ(BackupNvm(path, m_link, options), c.result);

    EXPECT_EQ(BoxTexts(), c.boxes);
    EXPECT_EQ(m_link.guards.size(), c.guards);
    // A file may exist only after kNvmSaved; a declined or failed backup must leave nothing at the
    // path.
    EXPECT_EQ(std::filesystem::exists(path), c.result == kNvmSaved);
    if (c.result == kNvmSaved) {
        std::ifstream in(path, std::ios::binary);
        const std::vector<char> file{std::istreambuf_iterator<char>(in), {}};
        ASSERT_EQ(file.size(), kNvmFileBytes);
        EXPECT_EQ(static_cast<std::uint8_t>(file[4]), (41 << 3 & 0xFF) >> 3);
        EXPECT_EQ(std::string(file.data() + 7, 4), "0713");
        EXPECT_EQ(static_cast<std::uint8_t>(file[40]), c.tag & 0xFF);
        // Reads up to the first zero, so this also checks that the tool text is terminated inside
        // the header.
        EXPECT_EQ(std::string(file.data() + 17), kNvmToolText);
        EXPECT_TRUE(std::equal(file.begin() + kNvmHeaderBytes, file.end(), m_link.memory.begin(),
                               [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; }));
    }
}

// The marker tag alone causes a guard write, and an unreadable identity ends the backup before
// that write even with the marker tag set. A checksum error needs a yes from the user; when not
// interactive, no question is shown and the backup counts as declined.
const BackupCase kBackupCases[] = {
    {"Plain", 0x0001, true, 0, {}, true, kNvmSaved, {}, 0},
    {"GuardedGetsTheGuard", kNvmMarkerTag, true, 0, {}, true, kNvmSaved, {}, 1},
    {"ChecksumErrorAnsweredYes", 0x0001, true, 1, {IDYES}, true, kNvmSaved,
     {kNvmChecksumQuestion}, 0},
    {"ChecksumErrorAnsweredNo", 0x0001, true, 1, {IDNO}, true, kNvmDeclined,
     {kNvmChecksumQuestion}, 0},
    {"ChecksumErrorNotInteractive", 0x0001, true, 1, {}, false, kNvmDeclined, {}, 0},
    {"IdentityUnreadable", kNvmMarkerTag, false, 0, {}, true, kNvmFailed, {kNvmLayoutFailure},
     0},
};

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Flows, NvmBackupFlowTest, ::testing::ValuesIn(kBackupCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NvmBackupTest, LayoutFailuresAreToldAndNothingIsWritten) {
    const std::string path = PathOf("none.nvm");
    const struct {
        const char* name;
        std::uint16_t version;
        const char* tag;
        bool spoilLayout;
        std::optional<std::uint16_t> failFrom;
        const char* box;
    } cases[] = {{"unknown family", 7, "KX", false, std::nullopt, kNvmUnknownLayout},
                 {"unknown version", 1, "KV", false, std::nullopt, kNvmUnknownLayout},
                 {"layout CRC", 7, "KV", true, std::nullopt, kNvmLayoutFailure},
                 {"read refused", 7, "KV", false, std::uint16_t{0}, kNvmLayoutFailure},
                 {"later read refused", 7, "KV", false, std::uint16_t{100}, kNvmDumpFailure}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeNvmLink link;
        FillLayout(link.memory, 0, 7, "KV");
        // Replaces only the first copy of the layout record, with a valid CRC, so the unknown
        // family and version cases fail on the lookup and not on the CRC.
        std::ranges::copy(NvmLayoutRecord(c.version, c.tag), link.memory.begin());
        // Byte 5 belongs to the CRC, so the version and tag stay readable and only the check
        // fails.
        link.memory[5] ^= c.spoilLayout ? 1 : 0;
        link.failReadsFrom = c.failFrom;
        // Built anew for each case, so the count of one box is not disturbed by earlier cases. It
        // receives the boxes although the fixture's notifier exists as well.
        kv::platform::ScriptedNotifier notifier;
        EXPECT_EQ(BackupNvm(path, link, {}), kNvmFailed);
        ASSERT_EQ(notifier.Boxes().size(), 1U);
        EXPECT_EQ(notifier.Boxes()[0].text, c.box);
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

// A cancel asked for while the whole memory is read stops the reads at the next step: no read
// after it, no file, and the user is told that nothing was written.
TEST_F(NvmBackupTest, ACancelStopsTheReadsAtTheNextStepAndWritesNoFile) {
    FillLayout(m_link.memory, 0, 7, "KV");
    const std::string path = PathOf("cancelled.nvm");
    NvmProgressModel model(
        [&path](const FileChoice&) { return std::optional<std::string>(path); },
        [this](const std::string& chosen, const NvmProgress& progress) {
            NvmBackupOptions options;
            options.wholeMemory = true;
            options.progress = progress;
            return BackupNvm(chosen, m_link, options);
        },
        "Orlent JVP2XR");
    ASSERT_TRUE(model.ChooseFile());
    constexpr std::size_t kStepsBeforeCancel = 3;
    std::size_t repaints = 0;
    std::size_t readsAtCancel = 0;

    const int result = model.RunBackup([&] {
        // The repaint runs inside the progress call of the backup, so the cancel is requested
        // between two reads. Equal read counts afterwards prove that the request is noticed before
        // the next read is sent.
        if (++repaints == kStepsBeforeCancel) {
            readsAtCancel = m_link.reads.size();
            model.RequestCancel();
        }
    });

    EXPECT_EQ(result, kNvmCancelled);
    EXPECT_EQ(repaints, kStepsBeforeCancel);
    EXPECT_EQ(m_link.reads.size(), readsAtCancel);
    EXPECT_LT(m_link.reads.size(), 373U);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{kNvmCancelledText}));
    EXPECT_FALSE(model.Running());
}

}  // namespace nvm_backup_test
}  // namespace kv::appkit

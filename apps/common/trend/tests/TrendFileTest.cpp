/*
 * Checks that trends survive being written to bytes and files, and that a failed or declined load
 * or save leaves the existing data alone. Input comes either from the page itself, through Store
 * and SaveToPath, or from RecordedFile, which builds the same layout by hand with TrendArchive.
 * Each fixture test has a page on a fake clock, a scripted notifier that answers and keeps message
 * boxes, and a folder of its own on disk. The TrendArchive tests at the end pin down the length
 * prefixes and the end-of-data checks that the file format rests on.
 */
#include "trend/TrendFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include <unistd.h>

#include "TrendTestSupport.h"
#include "FullDisk.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/TestClocks.h"
#include "trend/TrendArchive.h"
#include "trend/TrendPageModel.h"

namespace kv::appkit {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Spaces may stand between bytes but not inside a pair: "FF 2C01" gives FF, 2C, 01. A lone last
// digit is dropped because the loop needs two characters, and std::stoi throws on a pair that does
// not start with a hex digit.
std::vector<std::uint8_t> Hex(const std::string& hex) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < hex.size();) {
        if (hex[i] == ' ') {
            ++i;
            continue;
        }
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return bytes;
}

// A trend file written point by point, with gaps and a caption of any length.
std::vector<std::uint8_t> RecordedFile(const std::string& caption,
                                       const std::vector<std::vector<CFloatPT>>& channels,
                                       std::int32_t span = 10800) {
    TrendArchive archive;
    archive.WriteString("any signature");
    archive.WriteString(caption);
    // The header carries the time of the newest point of the first channel, or 0 when that channel
    // is empty; for kRecorded it is 11.0.
    archive.WriteFloat(channels.empty() || channels[0].empty() ? 0.0f : channels[0].back().x);
    archive.WriteInt32(span);
    for (const auto& points : channels) {
        // The number stored is the index of the last point, not the count: four points write 3 and
        // an empty channel writes -1, which is FFFFFFFF in the file. The points follow at 12 bytes
        // each.
        archive.WriteInt32(static_cast<std::int32_t>(points.size()) - 1);
        for (const CFloatPT& p : points) {
            archive.WriteFloat(p.x);
            archive.WriteFloat(p.y);
            archive.WriteInt32(p.gap);
        }
    }
    return archive.Bytes();
}

// Channels of four, two, no, one and no points, so that empty channels sit both between filled
// ones and at the end. Some gap marks are not zero, and one is 3, so a reader that kept them as a
// yes or no would be noticed.
const std::vector<std::vector<CFloatPT>> kRecorded{
    {{1.0f, 4.0f, 0}, {2.0f, 5.5f, 0}, {10.0f, 6.0f, 1}, {11.0f, 7.25f, 0}},
    {{1.0f, 12.0f, 0}, {11.0f, 11.5f, 3}},
    {},
    {{5.0f, -1.0f, 0}},
    {}};

class TrendFileTest : public ::testing::Test {
protected:
    // The members are built in the order they are declared, not in the order written here. The
    // clock and its scope must stay ahead of the page, which then starts on fake time and is
    // destroyed before they are.
    TrendFileTest()
        : scoped(clock),
          sources(std::make_shared<test::FakeSources>()),
          page(test::PallasLikeSetup(sources), "Orlent Pallas") {
        // The process id and the test name keep tests running side by side out of each other's
        // folder; the full-disk test also counts the entries in it.
        folder = fs::temp_directory_path() /
                 ("trendfile-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder);
    }
    ~TrendFileTest() override { fs::remove_all(folder); }

    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const fs::path path = folder / name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete before its path is handed back.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }

    // Leaves one sample per second at 1, 2, ... seconds. Initialize has to come first because it
    // starts the recording; without it AddSamples would add nothing.
    void Record(int samples) {
        page.Initialize({0, 0, 750, 420});
        for (int i = 0; i < samples; ++i) {
            clock.Advance(1s);
            page.AddSamples();
        }
    }

    kv::platform::FakeTimeSource clock;
    kv::platform::ScopedTimeSource scoped;
    kv::platform::ScriptedNotifier notifier;
    std::shared_ptr<test::FakeSources> sources;
    TrendPageModel page;
    fs::path folder;
};

// The 42 bytes are 1 + 12 for the signature, 1 for the empty caption, 4 for the time, 4 for the
// span (302A0000 is 10800, low byte first) and five counts of -1 at 4 bytes each.
TEST_F(TrendFileTest, AnEmptyTrendIsFortyTwoBytes) {
    const auto bytes = TrendFile::Store(page);
    EXPECT_EQ(bytes, Hex("0C 4F726C656E74325472656E64 00 00000000 302A0000"
                         " FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF"));
    EXPECT_EQ(bytes.size(), 42u);
}

TEST_F(TrendFileTest, ARecordedTrendWithGapsAndALongCaptionRoundTrips) {
    const std::string caption(300, 'c');
    const auto file = RecordedFile(caption, kRecorded);
    ASSERT_EQ(TrendFile::Load(file, page), TrendFile::LoadResult::Loaded);
    EXPECT_TRUE(page.Loaded());
    EXPECT_EQ(page.ChartCaption(), caption);
    EXPECT_FLOAT_EQ(page.LastSampleTime(), 11.0f);
    for (int ch = 0; ch < kTrendChannelCount; ++ch) {
        SCOPED_TRACE(ch);
        EXPECT_EQ(page.Points(ch), kRecorded[static_cast<std::size_t>(ch)]);
    }
    auto stored = TrendFile::Store(page);
    auto expected = file;
    // Only the signature differs: the page writes its own.
    const std::string sig = TrendFile::kSignature;
    // Takes off the length byte and the 13 characters of "any signature". The page's own signature
    // then goes in front, text first and length byte second, since each insert lands at the very
    // beginning.
    expected.erase(expected.begin(), expected.begin() + 1 + 13);
    expected.insert(expected.begin(), sig.begin(), sig.end());
    expected.insert(expected.begin(), static_cast<std::uint8_t>(sig.size()));
    EXPECT_EQ(stored, expected);
    // The 300-character caption carries the 0xFF + 16-bit length form.
    EXPECT_EQ(std::vector<std::uint8_t>(stored.begin() + 13, stored.begin() + 16),
              Hex("FF 2C01"));
}

TEST_F(TrendFileTest, LiveSamplesSaveAndLoadIntoAnotherPage) {
    Record(3);
    const std::string path = folder / "live.tre";
    ASSERT_TRUE(TrendFile::SaveToPath(page, path));
    TrendPageModel other(test::PallasLikeSetup(sources), "Orlent Pallas");
    // This page is recording once initialized, so the check below that it is not shows an effect
    // of the load. It has no points yet, so no question is due.
    other.Initialize({0, 0, 750, 420});
    ASSERT_TRUE(TrendFile::OpenFromPath(path, other));
    EXPECT_TRUE(notifier.Boxes().empty());
    EXPECT_FALSE(other.IsRecording()) << "a loaded history stays until Refresh";
    EXPECT_EQ(other.Points(1), page.Points(1));
    EXPECT_EQ(other.ScrollPosition(), other.ScrollLimit());
    EXPECT_FLOAT_EQ(other.TimeOffset(), -3.0f) << "the newest point at time 0";
}

TEST_F(TrendFileTest, LoadingOverPointsAsksFirst) {
    const auto file = RecordedFile("", kRecorded);
    struct Case {
        const char* name;
        int answer;
        TrendFile::LoadResult want;
    };
    for (const Case& c : {Case{"No keeps the data and recording", IDNO,
                               TrendFile::LoadResult::Cancelled},
                          Case{"Yes replaces the data", IDYES, TrendFile::LoadResult::Loaded}}) {
        SCOPED_TRACE(c.name);
        TrendPageModel target(test::PallasLikeSetup(sources), "Orlent Pallas");
        target.Initialize({0, 0, 750, 420});
        clock.Advance(1s);
        target.AddSamples();
        // The No case expects the page to be recording after the load although it was stopped
        // here, so a declined load leaves recording on.
        target.Stop();
        const auto before = target.Points(0);
        const std::size_t boxes = notifier.Boxes().size();
        // The answer has to be queued before the load, because Load asks and reads the answer
        // within the one call.
        notifier.QueueAnswer(c.answer);
        EXPECT_EQ(TrendFile::Load(file, target), c.want);
        ASSERT_EQ(notifier.Boxes().size(), boxes + 1);
        const auto box = notifier.Boxes().back();
        EXPECT_EQ(box.text, TrendFile::kLoadQuestion);
        EXPECT_EQ(box.type, MB_YESNO | MB_ICONWARNING | 0x100u);
        EXPECT_FALSE(target.QuestionOpen());
        if (c.answer == IDNO) {
            EXPECT_EQ(target.Points(0), before);
            EXPECT_TRUE(target.IsRecording());
            EXPECT_TRUE(target.LoadCancelled());
            EXPECT_FALSE(target.Loaded());
        } else {
            EXPECT_EQ(target.Points(0), kRecorded[0]);
        }
    }
    EXPECT_EQ(notifier.Unexpected(), 0);
}

TEST_F(TrendFileTest, LoadingIntoAnEmptyPageAsksNothing) {
    // The page was never initialized here, so a load does not depend on that call.
    EXPECT_EQ(TrendFile::Load(RecordedFile("", kRecorded), page), TrendFile::LoadResult::Loaded);
    EXPECT_TRUE(notifier.Boxes().empty());
}

// A bad file is read and checked before anything of the live trend goes: the question is not
// asked, the recorded points stay and recording goes on.
TEST_F(TrendFileTest, BadFilesEndWithAClearMessageAndChangeNothing) {
    const auto good = RecordedFile("", kRecorded);
    auto cut = good;
    // Five bytes off the end remove the whole count of the last, empty channel and the last byte
    // of the gap mark before it, so the data ends inside a point.
    cut.resize(good.size() - 5);
    // With all channels empty the file is 43 bytes long. The bytes set below read, low byte first,
    // as 7FFFFFFF; the count is one more than that, which a signed 32-bit number cannot hold.
    auto huge = RecordedFile("", {{}, {}, {}, {}, {}});
    // The first count (after 14 + 1 + 4 + 4 bytes) is 2^31 - 1: 2^31 points announced.
    huge[23] = 0xFF;
    huge[24] = 0xFF;
    huge[25] = 0xFF;
    huge[26] = 0x7F;
    auto shortSpan = RecordedFile("", kRecorded, 0);

    struct Case {
        const char* name;
        std::string path;
        std::string message;
    };
    // The files are written while this list is built. The one with the wrong extension holds good
    // data, so its name alone must be the reason for the refusal.
    const std::vector<Case> cases{
        {"wrong extension", Write("trend.txt", good),
         "Error: Failed to open trend data file " + (folder / "trend.txt").string() +
             " with wrong extention."},
        {"no such file", (folder / "missing.tre").string(),
         "Error: Unable to open file " + (folder / "missing.tre").string() + "."},
        {"cut file", Write("cut.tre", cut), TrendFile::kPlaybackFailed},
        {"count of 2^31 - 1", Write("huge.tre", huge), TrendFile::kPlaybackFailed},
        {"time span 0", Write("span.tre", shortSpan), TrendFile::kPlaybackFailed},
        {"empty file", Write("empty.tre", {}), TrendFile::kPlaybackFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrendPageModel target(test::PallasLikeSetup(sources), "Orlent Pallas");
        target.Initialize({0, 0, 750, 420});
        for (int i = 0; i < 3; ++i) {
            clock.Advance(1s);
            target.AddSamples();
        }
        const auto before = target.Points(0);
        const std::string caption = target.ChartCaption();
        // Without points and a running recording at this stage, the checks after the load would
        // prove nothing. The points also mean that a file accepted too early would bring up the
        // question as a second box.
        ASSERT_FALSE(before.empty());
        ASSERT_TRUE(target.IsRecording());
        const std::size_t boxes = notifier.Boxes().size();
        EXPECT_FALSE(TrendFile::OpenFromPath(c.path, target));
        ASSERT_EQ(notifier.Boxes().size(), boxes + 1) << "no question before a bad file";
        EXPECT_EQ(notifier.Boxes().back().text, c.message);
        EXPECT_EQ(notifier.Boxes().back().type, MB_OK | MB_ICONERROR);
        EXPECT_FALSE(target.Loaded());
        EXPECT_EQ(target.Points(0), before) << "the live trend stays";
        EXPECT_EQ(target.ChartCaption(), caption);
        EXPECT_TRUE(target.IsRecording()) << "recording goes on";
    }
}

TEST_F(TrendFileTest, SavingNeedsTheExtensionAndAWritableFile) {
    Record(1);
    const std::string wrong = (folder / "trend.dat").string();
    EXPECT_FALSE(TrendFile::SaveToPath(page, wrong));
    EXPECT_FALSE(fs::exists(wrong));
    // The parent folder does not exist and saving does not create it, so the file cannot be opened
    // for writing.
    const std::string blocked = (folder / "no-folder" / "trend.tre").string();
    EXPECT_FALSE(TrendFile::SaveToPath(page, blocked));
    ASSERT_EQ(notifier.Boxes().size(), 2u);
    EXPECT_EQ(notifier.Boxes()[0].text,
              "Error: Failed to save trend data file " + wrong + " with wrong extention.");
    EXPECT_EQ(notifier.Boxes()[1].text,
              "Error: Unable to write file " + blocked + ". The old file is kept.");
    // The extension is compared without regard to upper and lower case.
    EXPECT_TRUE(TrendFile::SaveToPath(page, (folder / "UPPER.TRE").string()));
}

TEST_F(TrendFileTest, ASaveOntoAFullDiskKeepsTheOldFile) {
    const std::string path = (folder / "kept.tre").string();
    const auto old = RecordedFile("old", kRecorded);
    Write("kept.tre", old);
    // 200 samples on five channels at 12 bytes a point make 12000 bytes, against 130 for the old
    // file. The new data has to be the larger, since the disk below is limited by the old file's
    // size.
    Record(200);
    ASSERT_GT(TrendFile::Store(page).size(), old.size());
    {
        const kv::hartio::test::FullDisk full(old.size());
        ASSERT_TRUE(full.Holds());
        EXPECT_FALSE(TrendFile::SaveToPath(page, path));
    }
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {}), old);
    ASSERT_EQ(notifier.Boxes().size(), 1u);
    EXPECT_EQ(notifier.Boxes()[0].text,
              "Error: Unable to write file " + path + ". The old file is kept.");
    // The folder belongs to this test alone, so the one entry left is kept.tre itself.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1)
        << "no temporary file is left";
}

TEST(TrendArchiveTest, StringLengthPrefixes) {
    struct Case {
        std::size_t length;
        std::string prefix;
    };
    // Lengths up to 254 take one byte, those up to 0xFFFD take FF and 16 bits, and from 0xFFFE on
    // FF FFFF and 32 bits follow. 70000 is 0x11170, hence 70110100 with the low byte first.
    for (const Case& c : {Case{0, "00"}, Case{254, "FE"}, Case{255, "FF FF00"},
                          Case{0xFFFD, "FF FDFF"}, Case{0xFFFE, "FF FFFF FEFF0000"},
                          Case{70000, "FF FFFF 70110100"}}) {
        SCOPED_TRACE(c.length);
        TrendArchive out;
        out.WriteString(std::string(c.length, 'x'));
        const auto prefix = Hex(c.prefix);
        ASSERT_EQ(out.Bytes().size(), prefix.size() + c.length);
        EXPECT_TRUE(std::equal(prefix.begin(), prefix.end(), out.Bytes().begin()));
        TrendArchive in(out.Bytes());
        std::string back;
        ASSERT_TRUE(in.ReadString(back));
        EXPECT_EQ(back.size(), c.length);
        // Nothing may be left over: the reader must use up exactly the prefix and the text, or the
        // next field of a file would be read from the wrong place.
        EXPECT_EQ(in.Remaining(), 0u);
    }
}

TEST(TrendArchiveTest, ReadsStopAtTheEnd) {
    const auto bytes = Hex("05 41424344");
    TrendArchive in(bytes);
    std::string text;
    EXPECT_FALSE(in.ReadString(text)) << "5 characters announced, 4 bytes left";
    const auto three = Hex("010203");
    TrendArchive words(three);
    std::int32_t value = 0;
    EXPECT_FALSE(words.ReadInt32(value));
    // FEFF is the 16-bit length 0xFFFE, a value WriteString moves to the 32-bit form, and the read
    // is refused.
    const auto wideMark = Hex("FF FEFF 41");
    TrendArchive wide(wideMark);
    EXPECT_FALSE(wide.ReadString(text));
}

}  // namespace
}  // namespace kv::appkit

/*
 * Pins the byte layout of the device list file and the behaviour of its reader and writer. The
 * first tests work on byte vectors put together by Header and Record: a 16-byte header, then
 * records of six zero-ended texts closed by CR LF. The later ones go through files in a scratch
 * folder and a DeviceList. Together they fix the length limits of the texts, which inputs are
 * refused outright, which are read in part with the number of the bad line, and that a refused
 * read or a failed write leaves the earlier list as it was.
 */
#include "core/DeviceListFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "FullDisk.h"
#include "ScratchFolders.h"

namespace kv::launcher {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes ToBytes(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// The length is given because the header includes its zero: 15 characters and the zero make 16
// bytes. Without it the string would end before the zero.
std::string Header() {
    return std::string("Device list 1.0\0", 16);
}

// Each text gets its own zero, so an empty one still takes a byte and the six texts keep their
// positions: "A" and five empty texts give 1 + 6 + 2 = 9 bytes. No limit is applied here, so a
// test can build texts longer than the writer would produce.
std::string Record(const char* tag, const char* descriptor, const char* address,
                   const char* manufacturer, const char* type, const char* id) {
    std::string out;
    for (const char* t : {tag, descriptor, address, manufacturer, type, id}) {
        out += t;
        out += '\0';
    }
    return out + "\r\n";
}

// Compares the writer with bytes put together by hand rather than with the parser, so a change
// made alike in reader and writer still fails here. The blanks around the address and after the
// manufacturer must reach the file unchanged, and a list without rows is the bare header.
TEST(DeviceListFileTest, BytesArePinned) {
    const std::vector<DeviceRow> rows = {{"TAG1", "DESC", " 00 00 00 01   ", "Brokmar ", "Pallas",
                                          "42"}};
    EXPECT_EQ(DeviceListFileBytes(rows),
              ToBytes(Header() + Record("TAG1", "DESC", " 00 00 00 01   ", "Brokmar ", "Pallas",
                                        "42")));
    EXPECT_EQ(DeviceListFileBytes({}), ToBytes(Header()));
}

// The 15s and the 31 are cuts made by the writer. The 51s are the reader's cap, which the next
// test checks without the writer.
TEST(DeviceListFileTest, WritingCutsEachTextToItsLimit) {
    const std::string long64(64, 'x');
    const std::vector<DeviceRow> rows = {{long64, long64, long64, long64, long64, long64}};
    const auto parsed = ParseDeviceListFile(DeviceListFileBytes(rows));
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->size(), 1u);
    const DeviceRow& row = (*parsed)[0];
    EXPECT_EQ(row.tag.size(), 15u);
    EXPECT_EQ(row.descriptor.size(), 31u);
    EXPECT_EQ(row.address.size(), 51u);  // 63 written, 51 read back
    EXPECT_EQ(row.manufacturer.size(), 15u);
    EXPECT_EQ(row.deviceType.size(), 15u);
    EXPECT_EQ(row.deviceId.size(), 51u);
}

// The nine characters beyond 51 must be read and dropped up to the zero. If the reader stopped
// after 51, those nine would turn up as the descriptor and push the later texts one place on.
TEST(DeviceListFileTest, ReadingKeepsAtMost51CharactersAndTheNextTextsInPlace) {
    const std::string text(60, 'a');
    const auto parsed = ParseDeviceListFile(
        ToBytes(Header() + Record(text.c_str(), "D", "A", "M", "T", "9")));
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->size(), 1u);
    EXPECT_EQ((*parsed)[0].tag, std::string(51, 'a'));
    EXPECT_EQ((*parsed)[0].descriptor, "D");
    EXPECT_EQ((*parsed)[0].deviceId, "9");
}

TEST(DeviceListFileTest, BytesBeforeTheLineEndAreSkipped) {
    std::string rowWithExtra = Record("A", "B", "C", "D", "E", "1");
    // The position two bytes from the end is just before CR LF, so the junk follows the zero of
    // the sixth text. The length 9 keeps the zero inside the junk: the reader must skip to the
    // line end and not stop at the next zero.
    rowWithExtra.insert(rowWithExtra.size() - 2, std::string("junk\0more", 9));
    const auto parsed = ParseDeviceListFile(
        ToBytes(Header() + rowWithExtra + Record("F", "G", "H", "I", "J", "2")));
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->size(), 2u);
    EXPECT_EQ((*parsed)[0].tag, "A");
    EXPECT_EQ((*parsed)[1].tag, "F");
    EXPECT_EQ((*parsed)[1].deviceId, "2");
}

TEST(DeviceListFileTest, WrongFilesAreRefused) {
    // Each case has one thing wrong. "Device list 1.0" has the right text but 15 bytes instead of
    // 16, and the case ending in X has the full length but no zero. The long case is 16 + 65535 =
    // 65551 bytes; since a cut record alone still gives a result, as a later test shows, the
    // refusal there has to come from the size.
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"shorter than the header", ToBytes("Device list 1.0")},
        {"other version", ToBytes(std::string("Device list 2.0\0", 16))},
        {"header without its zero", ToBytes("Device list 1.0X" + Record("A", "", "", "", "", ""))},
        {"too long for the format", ToBytes(Header() + std::string(0xFFFF, 'x'))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(ParseDeviceListFile(c.bytes));
    }
}

TEST(DeviceListFileTest, ARecordCutShortIsLeftOutAndItsLineNamed) {
    // The start value 99 is no expected line, so a reader that leaves the argument untouched
    // fails. The third record ends inside its third text; the two whole ones before it are kept.
    std::size_t badLine = 99;
    const auto parsed = ParseDeviceListFile(
        ToBytes(Header() + Record("A", "B", "C", "D", "E", "1") +
                Record("K", "L", "M", "N", "O", "2") + std::string("F\0G\0H", 5)),
        &badLine);
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->size(), 2u);
    EXPECT_EQ((*parsed)[0].tag, "A");
    EXPECT_EQ(badLine, 3u);
}

TEST(DeviceListFileTest, TheLineThatCouldNotBeReadIsNamed) {
    const struct {
        const char* name;
        Bytes bytes;
        bool format;
        std::size_t rows;
        std::size_t line;
    } cases[] = {
        {"whole file", ToBytes(Header() + Record("A", "B", "C", "D", "E", "1")), true, 1, 0},
        {"empty file", {}, false, 0, 1},
        {"wrong header", ToBytes(std::string("Device list 2.0\0", 16)), false, 0, 1},
        {"first record cut", ToBytes(Header() + std::string("A\0B", 3)), true, 0, 1},
        {"second record cut",
         ToBytes(Header() + Record("A", "B", "C", "D", "E", "1") + std::string("F", 1)), true, 1,
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each case, so that the 0 expected for a whole file proves the reader writes
        // the line on success too.
        std::size_t line = 99;
        const auto parsed = ParseDeviceListFile(c.bytes, &line);
        ASSERT_EQ(parsed.has_value(), c.format);
        if (parsed) {
            EXPECT_EQ(parsed->size(), c.rows);
        }
        EXPECT_EQ(line, c.line);
    }
}

// Damaged is not a refusal: the rows before the cut go into the list, and the caller gets the line
// for its message.
TEST(DeviceListFileTest, ADamagedFileKeepsItsRowsAndTheMessageNamesFileAndLine) {
    test::ScratchFolders folders;
    const auto path = folders.Root() / "cut.dev";
    test::ScratchFolders::Write(
        path, Header() + Record("A", "B", "C", "D", "E", "1") + std::string("F\0G", 3));
    DeviceList list;
    std::size_t line = 0;
    EXPECT_EQ(ReadDeviceListFile(path, list, &line), ListFileRead::Damaged);
    EXPECT_EQ(line, 2u);
    ASSERT_EQ(list.RowCount(), 1);
    EXPECT_EQ(list.Row(1)->tag, "A");
    EXPECT_EQ(ListFileProblemText("Invalid file format!", path, line),
              "Invalid file format!\nThe device list file " + path.string() +
                  " could not be read at line 2.");

    // The list still holds the row from cut.dev, so the count of 1 after this second read shows
    // that a refused file does not clear it.
    const auto empty = folders.Root() / "empty.dev";
    test::ScratchFolders::Write(empty, "");
    EXPECT_EQ(ReadDeviceListFile(empty, list, &line), ListFileRead::InvalidFormat);
    EXPECT_EQ(line, 1u);
    EXPECT_EQ(list.RowCount(), 1) << "a refused file leaves the list alone";
}

// The written list mixes a device, a row with a descriptor and no other text, and the offline
// entries, so empty texts and padded addresses make the trip too.
TEST(DeviceListFileTest, FileRoundTrip) {
    test::ScratchFolders folders;
    const auto path = folders.Root() / "list.dev";
    DeviceList written;
    written.AddDevice(RowKind::Device, {0, 0, 0, 15}, "FT-15", "FLOW", "Rosemont", "005", 4711);
    written.AddDeviceRow({"", "No device found", "", "", "", ""});
    written.AddOfflineEntries("Offline");
    ASSERT_TRUE(WriteDeviceListFile(path, written));

    DeviceList read;
    // This row must be gone after the read: reading replaces the rows and does not add to them. If
    // it stayed, the row counts would differ by one.
    read.AddDeviceRow({"old", "", "", "", "", ""});
    ASSERT_EQ(ReadDeviceListFile(path, read), ListFileRead::Read);
    ASSERT_EQ(read.RowCount(), written.RowCount());
    for (int r = 1; r <= read.RowCount(); ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(read.Row(r)->tag, written.Row(r)->tag);
        EXPECT_EQ(read.Row(r)->descriptor, written.Row(r)->descriptor);
        EXPECT_EQ(read.Row(r)->address, written.Row(r)->address);
        EXPECT_EQ(read.Row(r)->manufacturer, written.Row(r)->manufacturer);
        EXPECT_EQ(read.Row(r)->deviceType, written.Row(r)->deviceType);
        EXPECT_EQ(read.Row(r)->deviceId, written.Row(r)->deviceId);
    }
}

// Three different failures: a file that is not there, one whose header is wrong, and a write into
// a folder that does not exist, which the writer does not create. The row "keep" must outlast both
// failed reads.
TEST(DeviceListFileTest, MissingAndBrokenFilesLeaveTheListAlone) {
    test::ScratchFolders folders;
    DeviceList list;
    list.AddDeviceRow({"keep", "", "", "", "", ""});
    EXPECT_EQ(ReadDeviceListFile(folders.Root() / "none.dev", list), ListFileRead::CannotOpen);
    const auto broken = folders.Root() / "broken.dev";
    test::ScratchFolders::Write(broken, "not a list");
    EXPECT_EQ(ReadDeviceListFile(broken, list), ListFileRead::InvalidFormat);
    ASSERT_EQ(list.RowCount(), 1);
    EXPECT_EQ(list.Row(1)->tag, "keep");
    EXPECT_FALSE(WriteDeviceListFile(folders.Root() / "no" / "such" / "folder.dev", list));
}

// The list is written beside the old file and renamed over it: a write onto a full disk keeps
// the old list whole and leaves no temporary file.
TEST(DeviceListFileTest, AWriteOntoAFullDiskKeepsTheOldList) {
    test::ScratchFolders folders;
    const auto path = folders.Root() / "list.dev";
    DeviceList old;
    old.AddDevice(RowKind::Device, {0, 0, 0, 15}, "FT-15", "FLOW", "Rosemont", "005", 4711);
    ASSERT_TRUE(WriteDeviceListFile(path, old));
    // The size of the one-row file is handed to FullDisk below. The forty rows need more bytes
    // than that, so the second write cannot fit.
    const std::uintmax_t size = std::filesystem::file_size(path);
    DeviceList larger;
    for (int i = 0; i < 40; ++i) {
        larger.AddDevice(RowKind::Device, {0, 0, 0, 15}, "TAG-" + std::to_string(i), "LEVEL",
                         "Brokmar", "005", 1000 + i);
    }
    {
        // The block ends the life of this object before the file is read back and the folder is
        // listed.
        const kv::hartio::test::FullDisk full(size);
        ASSERT_TRUE(full.Holds());
        EXPECT_FALSE(WriteDeviceListFile(path, larger));
    }
    DeviceList read;
    ASSERT_EQ(ReadDeviceListFile(path, read), ListFileRead::Read);
    ASSERT_EQ(read.RowCount(), 1);
    EXPECT_EQ(read.Row(1)->tag, "FT-15");
    for (const auto& entry : std::filesystem::directory_iterator(folders.Root())) {
        // With position 0, rfind looks at the start of the name and nowhere else, so list.dev
        // itself passes and a name that begins with ".list.dev" fails.
        EXPECT_EQ(entry.path().filename().string().rfind(".list.dev", 0), std::string::npos)
            << "no temporary file is left: " << entry.path();
    }
}

}  // namespace
}  // namespace kv::launcher

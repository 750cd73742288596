/*
 * Pins the byte-level format of the NVM image and its backup file: CRC, layout record, record
 * tables, file header, unit factors and the converters between layout versions. The expected bytes
 * and counts are written out as literals, so a change in the format shows up here even if the code
 * still agrees with itself. The converter test builds a patterned source image from the same
 * record tables that the directory tests check, so a failure there can also surface in the
 * conversion.
 */
#include "nvm/NvmImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kv::appkit {
namespace nvm_image_test {

using Bytes = std::vector<std::uint8_t>;

// This is the usual check text for CRC routines, which tells apart variants that differ in
// polynomial, start value or bit order. Empty input must hand the running value back unchanged.
TEST(NvmImageTest, CrcOfTheCheckTextIs29B1) {
    const std::string text = "123456789";
    EXPECT_EQ(CrcUpdate16(std::span(reinterpret_cast<const std::uint8_t*>(text.data()),
                                    text.size()),
                          kNvmCrcSeed),
              0x29B1);
    EXPECT_EQ(CrcUpdate16({}, kNvmCrcSeed), kNvmCrcSeed);
}

TEST(NvmImageTest, TheLayoutRecordOfKvThreeIsPinned) {
    const auto record = NvmLayoutRecord(3, "KV");
    // The version comes low byte first, then the tag with its letters reversed (0x56 is V, 0x4B is
    // K), then two bytes of CRC. The length given to the check includes the CRC.
    EXPECT_EQ(Bytes(record.begin(), record.end()), (Bytes{0x03, 0x00, 0x56, 0x4B, 0xAA, 0x42}));
    EXPECT_TRUE(NvmRecordCrcOk(record, 0, record.size()));
    // As one 32-bit little-endian word: 0x4B560000 plus the version.
    const auto four = NvmLayoutRecord(4, "KV");
    EXPECT_EQ(four[0] | four[1] << 8 | four[2] << 16 | four[3] << 24, 0x4B560004);
}

TEST(NvmImageTest, RecordChecksAndTheirLimits) {
    Bytes image(32, 0x11);
    NvmSetRecordCrc(image, 4, 10);
    const struct {
        const char* name;
        std::size_t offset, length;
        // The written record covers bytes 4 to 13. A length of 1 has no room for a two-byte CRC,
        // and 30 + 10 runs past the 32 bytes. An offset of 40 is already beyond the end, where an
        // unsigned size minus offset would wrap to a huge number, so the limits must be checked
        // without relying on that difference.
        bool ok;
    } cases[] = {{"written", 4, 10, true},      {"shifted", 5, 10, false},
                 {"too short", 4, 1, false},     {"past the end", 30, 10, false},
                 {"offset past the end", 40, 2, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(NvmRecordCrcOk(image, c.offset, c.length), c.ok) << c.name;
    }
    image[6] ^= 1;
    EXPECT_FALSE(NvmRecordCrcOk(image, 4, 10)) << "a changed byte";
}

TEST(NvmImageTest, FamilyTags) {
    // Case does not matter but the length does: "K" and "KVX" are refused although one is the
    // start of "KV" and the other begins with it. 255 is the answer for a tag that belongs to no
    // family.
    const std::pair<const char*, int> cases[] = {{"KV", 0}, {"kv", 0}, {"kV", 0}, {"JM", 1},
                                                 {"jm", 1}, {"KX", 255}, {"", 255},
                                                 {"KVX", 255}, {"K", 255}};
    for (const auto& [tag, family] : cases) {
        EXPECT_EQ(NvmFramType(tag), family) << tag;
    }
}

TEST(NvmImageTest, TheDirectoryHasItsLayoutsAndRecordCounts) {
    const std::tuple<int, int, std::size_t> counts[] = {
        {0, 2, 30}, {0, 3, 39}, {0, 4, 39}, {0, 5, 41}, {0, 6, 41}, {0, 7, 42},
        {0, 8, 42}, {0, 9, 42}, {1, 0, 38}, {1, 1, 39}, {1, 2, 41}, {1, 3, 41},
        {1, 4, 42}, {1, 5, 42}, {1, 6, 42}, {1, 7, 42}, {1, 8, 43}};
    for (const auto& [family, version, records] : counts) {
        const NvmLayout* layout = FindNvmLayout(family, version);
        ASSERT_NE(layout, nullptr) << family << "/" << version;
        EXPECT_EQ(layout->records.size(), records) << family << "/" << version;
    }
    // Pairs just outside the known ranges, plus an unknown and a negative family; the lookup must
    // return null for them and not a neighbouring layout.
    for (const auto& [family, version] :
         std::vector<std::pair<int, int>>{{0, 1}, {0, 10}, {0, 0}, {1, 9}, {2, 0}, {-1, 3}}) {
        EXPECT_EQ(FindNvmLayout(family, version), nullptr) << family << "/" << version;
    }
    // One more than the 17 layouts listed above: the directory also has an entry without records,
    // which the next test skips.
    EXPECT_EQ(NvmLayoutDirectory().size(), 18U);
}

// Every layout: the layout record first, every record and its mirror inside the memory and
// apart from every other.
TEST(NvmImageTest, EveryRecordTableEndsBelowTheMemorySizeAndNeverOverlaps) {
    std::size_t layouts = 0;
    for (const NvmLayout& layout : NvmLayoutDirectory()) {
        if (layout.records.empty()) {
            continue;
        }
        ++layouts;
        SCOPED_TRACE(std::to_string(layout.family) + "/" + std::to_string(layout.version));
        ASSERT_EQ(layout.records[0].offset, 0U);
        ASSERT_EQ(layout.records[0].length, kNvmLayoutRecordBytes);
        std::vector<std::pair<std::size_t, std::size_t>> spans;
        for (const NvmRecord& record : layout.records) {
            // Two bytes go to the CRC, so this leaves at least two for data.
            EXPECT_GE(record.length, 4U);
            // A span takes in the record and its mirror, with an exclusive end: offset 12 and
            // length 30 give 12 to 72.
            spans.emplace_back(record.offset, record.offset + 2 * record.length);
        }
        // Sorted by offset, so comparing each span with the one before it is enough to find an
        // overlap.
        std::ranges::sort(spans);
        for (std::size_t i = 0; i < spans.size(); ++i) {
            // The end is exclusive, so being strictly below the size means that the last byte of
            // the memory belongs to no record. Spans may touch each other, hence the weaker
            // comparison below.
            EXPECT_LT(spans[i].second, kNvmBytes);
            if (i > 0) {
                EXPECT_LE(spans[i - 1].second, spans[i].first) << "record at " << spans[i].first;
            }
        }
    }
    EXPECT_EQ(layouts, 17U);
}

TEST(NvmImageTest, TheHeaderHoldsItsFieldsAtTheirOffsets) {
    NvmHeaderValues values;
    values.deviceId = 0x00123456;
    values.hwRevShifted = 5;
    values.txRev = 3;
    values.swRev = 9;
    // The non-zero last byte after a run of zeros shows that all ten bytes are copied and that the
    // copy does not stop at the first zero.
    values.identity = {'0', '7', '1', '3', 0, 0, 0, 0, 0, 0xEE};
    values.identityTag = 0xBEEB;
    NvmImage image{};
    // Different marks in the first and last byte of the image reveal a shift or a cut: they must
    // land at file offsets 44 and 8235, as 44 + 8192 is 8236.
    image[0] = 0xA5;
    image[kNvmBytes - 1] = 0x5A;

    const std::vector<std::uint8_t> file = NvmFileBytes(values, image);

    ASSERT_EQ(file.size(), kNvmFileBytes);
    EXPECT_EQ(kNvmFileBytes, 8236U);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 7), (Bytes{0x56, 0x34, 0x12, 0x00, 5, 3, 9}));
    EXPECT_EQ(Bytes(file.begin() + 7, file.begin() + 17),
              (Bytes{'0', '7', '1', '3', 0, 0, 0, 0, 0, 0xEE}));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data() + 17)), kNvmToolText);
    EXPECT_EQ(file[38], 0) << "the tool text's zero";
    EXPECT_EQ(file[39], 0) << "reserved";
    // The 16-bit tag sits low byte first in a four-byte field, whose upper half stays zero.
    EXPECT_EQ(Bytes(file.begin() + 40, file.begin() + 44), (Bytes{0xEB, 0xBE, 0, 0}));
    EXPECT_EQ(file[44], 0xA5);
    EXPECT_EQ(file.back(), 0x5A);
}

TEST(NvmImageTest, PressureUnitsFromPsiAndBack) {
    // For unit 12, 100.0 becomes 689.4757 and must come back by division; codes 6 and 0 leave the
    // value as it is. The way back is compared with a tolerance because both steps round.
    const std::tuple<int, double> cases[] = {{7, 0.06894757}, {12, 6.894757}, {6, 1.0}, {0, 1.0}};
    for (const auto& [unit, factor] : cases) {
        EXPECT_DOUBLE_EQ(PsiToPressureUnit(100.0, unit), 100.0 * factor) << unit;
        EXPECT_NEAR(PressureUnitToPsi(PsiToPressureUnit(42.5, unit), unit), 42.5, 1e-9) << unit;
    }
}

// A source image of a layout whose records all carry a pattern and valid CRCs.
NvmImage PatternImage(int family, int version, const char* tag) {
    NvmImage image{};
    const NvmLayout* layout = FindNvmLayout(family, version);
    const auto head = NvmLayoutRecord(static_cast<std::uint16_t>(version), tag);
    std::ranges::copy(head, image.begin());
    std::ranges::copy(head, image.begin() + kNvmLayoutRecordBytes);
    for (std::size_t r = 1; r < layout->records.size(); ++r) {
        const NvmRecord& record = layout->records[r];
        for (std::size_t copy = 0; copy < 2; ++copy) {
            const std::size_t at = record.offset + copy * record.length;
            std::fill_n(image.begin() + static_cast<std::ptrdiff_t>(at), record.length,
                        static_cast<std::uint8_t>(r));
            NvmSetRecordCrc(image, at, record.length);
        }
    }
    return image;
}

TEST(NvmImageTest, ConvertersMoveTheVersionCopySharedRecordsAndFillNewOnes) {
    const NvmImage source = PatternImage(0, 4, "KV");
    NvmImage up{};
    ASSERT_EQ(ConvertNvmToNext(source, 0, 4, up), 0);
    const auto five = NvmLayoutRecord(5, "KV");
    EXPECT_EQ(Bytes(up.begin(), up.begin() + 6), Bytes(five.begin(), five.end()));
    const NvmLayout& layout = *FindNvmLayout(0, 5);
    for (std::size_t r = 0; r < layout.records.size(); ++r) {
        const NvmRecord& record = layout.records[r];
        EXPECT_TRUE(NvmRecordCrcOk(up, record.offset, record.length)) << r;
        EXPECT_TRUE(NvmRecordCrcOk(up, record.offset + record.length, record.length)) << r;
        // Version 4 has 39 records and version 5 has 41, so indexes 1 to 38 must carry the source
        // pattern. Index 0 holds the new version, and 39 and 40 are new; those need only valid
        // CRCs in both copies.
        if (r >= 1 && r < 39) {
            EXPECT_EQ(up[record.offset], r) << "record " << r << " copied";
        }
    }
    NvmImage down{};
    ASSERT_EQ(ConvertNvmToPrevious(up, 0, 5, down), 0);
    // Equality over the whole image also shows that nothing of the two added records is carried
    // down.
    EXPECT_EQ(down, source) << "down again: the version word and the shared records";

    const struct {
        const char* name;
        int family, version;
        bool next;
        // 0 means converted and -1 refused. The source stays a version 4 image in all cases, so it
        // is the family and version arguments that choose the converter, not the layout record in
        // the image.
        int want;
    } cases[] = {{"record 38 changes length", 0, 3, true, -1},
                 {"record 9 changes length", 0, 7, true, -1},
                 {"no converter up from 8", 0, 8, true, -1},
                 {"no converter down from 9", 0, 9, false, -1},
                 {"no converter up from family 1 version 7", 1, 7, true, -1},
                 {"family 1 version 8 down", 1, 8, false, -1},
                 {"no layout above family 1 version 8", 1, 8, true, -1},
                 {"family 0 version 1 up", 0, 1, true, 0}};
    for (const auto& c : cases) {
        NvmImage target{};
        const int got = c.next ? ConvertNvmToNext(source, c.family, c.version, target)
                               : ConvertNvmToPrevious(source, c.family, c.version, target);
        EXPECT_EQ(got, c.want) << c.name;
    }
}

}  // namespace nvm_image_test
}  // namespace kv::appkit

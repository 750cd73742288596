// The bound-variable rows of the table-driven positioners' data files over a small store of
// bound bytes: each row's text and its way back, the signature records through the scratch
// values, and the identity a load keeps.
#include "datafile/BoundDataKeys.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ScratchEnvironment.h"
#include "kv/platform/ProfileFile.h"

namespace kv::appkit {
namespace bound_data_keys_test {

// The bound variables of the test, by name, with the widths a program binds.
std::map<std::string, std::vector<std::uint8_t>, std::less<>>& Store() {
    // Built on first use and kept for the whole test run, so values would carry over between tests
    // without a reset. The transparent comparison lets find take a string_view directly.
    static std::map<std::string, std::vector<std::uint8_t>, std::less<>> store;
    return store;
}

void ResetStore() {
    // Replaces every value with zeroed bytes of the bound width. A span taken before this call
    // must not be used after it, since its vector may be gone.
    Store() = {{"Count", std::vector<std::uint8_t>(2)},
               {"Level", std::vector<std::uint8_t>(4)},
               {"Tag", std::vector<std::uint8_t>(12)},
               {"Date", std::vector<std::uint8_t>(3)},
               {"DeviceID", std::vector<std::uint8_t>(4)},
               {"ResponseOpen", std::vector<std::uint8_t>(2)},
               {"SignatureIn", std::vector<std::uint8_t>(18)},
               {"Speed", std::vector<std::uint8_t>(1)},
               {"LowerSpringRangeScaled", std::vector<std::uint8_t>(2)},
               {"UpperSpringRangeScaled", std::vector<std::uint8_t>(2)}};
}

std::span<std::uint8_t> StoreSlot(std::string_view name) {
    // Uses find, not operator[], so that an unknown name gives an empty span and adds no entry to
    // the store.
    const auto it = Store().find(name);
    return it == Store().end() ? std::span<std::uint8_t>() : std::span<std::uint8_t>(it->second);
}

// What the key rows need from a program: bytes found by name through a static function, and
// signature records that belong to the instance.
struct TestContext {
    static std::span<std::uint8_t> Slot(std::string_view name) { return StoreSlot(name); }
    ReportSignatures& Signatures() { return records; }
    ReportSignatures records;
};
using Rows = BoundKeys<TestContext>;

class BoundDataKeysTest : public ::testing::Test {
protected:
    // The store is shared by all tests here, so each one starts by zeroing it; m_context is new
    // with each fixture.
    void SetUp() override { ResetStore(); }
    std::filesystem::path File() const { return m_scratch.Root() / "device.dp1"; }

    kv::hartio::test::ScratchEnvironment m_scratch;
    TestContext m_context;
};

// Each row writes its text and reads the same text back into the variable.
TEST_F(BoundDataKeysTest, RowsWriteTheirTextsAndReadThemBack) {
    struct Case {
        const char* name;
        DataKey<TestContext> key;
        std::vector<std::uint8_t> bytes;
        const char* text;
    };
    // Copies the number's own bytes, as a bound variable holds them in memory.
    const auto int16 = [](std::int16_t v) {
        std::vector<std::uint8_t> b(2);
        std::memcpy(b.data(), &v, 2);
        return b;
    };
    const auto real = [](float v) {
        std::vector<std::uint8_t> b(4);
        std::memcpy(b.data(), &v, 4);
        return b;
    };
    // In every row the variable and the file key have the same name, so key.key can serve for
    // both. The byte lists have the low byte first: 01 C9 00 is 0xC901, or 201 * 256 + 1 = 51457,
    // and {12, 0} is 12.
    const Case cases[] = {
        {"NegativeInt", Rows::Int<"Count", std::int16_t>("Count"), int16(-12), "-12"},
        {"Real", Rows::Real<"Level">("Level"), real(1.5F), "1.500000"},
        {"Text", Rows::Text<"Tag">("Tag"), {'V', '7', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "\"V7\""},
        // 7 March 2014: day, month, year - 1900.
        {"Date", Rows::Date<"Date">("Date"), {7, 3, 114}, "07032014"},
        {"Low24", Rows::Low24<"DeviceID">("DeviceID"), {0x01, 0xC9, 0x00, 0x00}, "51457"},
        // 12 tenths of a second are written as 1.2 s.
        {"Tenths", Rows::Tenths<"ResponseOpen">("ResponseOpen"), {12, 0}, "1.200000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::span<std::uint8_t> slot = StoreSlot(c.key.key);
        std::copy(c.bytes.begin(), c.bytes.end(), slot.begin());
        EXPECT_EQ(c.key.write(m_context), c.text);
        WriteDataValue(File(), c.key.key, c.key.write(m_context));
        // Spoils the whole slot before reading back. The read must then put back each byte itself,
        // including the ten zeros behind "V7"; one that wrote just the two letters would leave
        // 0xEE and fail.
        std::fill(slot.begin(), slot.end(), std::uint8_t{0xEE});
        c.key.read(m_context, ReadDataValue(File(), c.key.key));
        EXPECT_EQ(std::vector<std::uint8_t>(slot.begin(), slot.end()), c.bytes);
    }
}

TEST_F(BoundDataKeysTest, ReadingCutsAndClearsTextsAndKeepsTheLow24Bits) {
    // Tag is bound with 12 bytes, which leaves 11 characters before the closing zero: the text
    // stops right after LONG.
    Rows::ReadText<"Tag">(m_context, "A VERY LONG TAG TEXT");
    EXPECT_EQ(BoundFieldText(StoreSlot("Tag")), "A VERY LONG") << "the field's room less one";
    Rows::ReadText<"Tag">(m_context, "AB");
    // Byte 2 held the V of the longer text. Without the clearing, a shorter text would leave old
    // letters in the field.
    EXPECT_EQ(StoreSlot("Tag")[2], 0) << "the rest of the field is cleared";
    // The value has 25 bits set; bit 24 is dropped and 0xFFFFFF remains.
    Rows::ReadLow24<"DeviceID">(m_context, "33554431");  // 0x1FFFFFF
    EXPECT_EQ(Rows::Get<std::uint32_t>("DeviceID"), 0xFFFFFFU);
    // 1.29 s is 12.9 tenths. Rounding would give 13, so the case tells the two apart.
    Rows::ReadTenths<"ResponseOpen">(m_context, "1.29");
    EXPECT_EQ(Rows::Get<std::uint16_t>("ResponseOpen"), 12) << "truncated toward zero";
}

// The records come in the order saved, baseline, current; the scratch values end with the
// current one, and a short signature gives 0 for the bytes it lacks.
TEST_F(BoundDataKeysTest, SignatureRecordsGoThroughTheScratchValues) {
    // The upper baseline spring range is left out on purpose to show what an absent key gives.
    // Signatures are written with three digits a byte, so "001002003" is 1, 2, 3 and "255254" is
    // 255, 254.
    const std::pair<const char*, const char*> keys[] = {
        {"LowerSavedSpringRange", "-5"}, {"UpperSavedSpringRange", "300"},   {"SavedSpeed", "7"},
        {"SavedSignature", "001002003"}, {"LowerBaselineSpringRange", "11"}, {"BaselineSpeed", "9"},
        {"LowerSpringRange", "21"},      {"UpperSpringRange", "22"},         {"Speed", "3"},
        {"Signature", "255254"}};
    for (const auto& [key, value] : keys) {
        WriteDataValue(File(), key, value);
    }

    // All three records pass through the same scratch variables, so the order of reading decides
    // what is left in them at the end.
    ReadSignatureRecords(File(), &StoreSlot, m_context.records);

    const ReportSignatures& r = m_context.records;
    EXPECT_EQ(r.saved.lowerSpringRange, -5);
    EXPECT_EQ(r.saved.upperSpringRange, 300);
    EXPECT_EQ(r.saved.speed, 7);
    EXPECT_EQ(r.saved.signature[2], 3);
    EXPECT_EQ(r.saved.signature[3], 0) << "a short signature";
    EXPECT_EQ(r.baseline.lowerSpringRange, 11);
    EXPECT_EQ(r.baseline.upperSpringRange, 0) << "an absent key";
    EXPECT_EQ(r.current.signature[0], 255);
    EXPECT_EQ(r.current.signature[1], 254);
    // Saved had 7 and baseline 9; finding 3 here proves that the current record was read last.
    EXPECT_EQ(Rows::Get<std::uint8_t>("Speed"), 3) << "the scratch values hold the current record";
    EXPECT_EQ(Rows::Get<std::int16_t>("LowerSpringRangeScaled"), 21);
    // Nine digits are the first three bytes. The file gave two of them, so the third is written as
    // 000.
    EXPECT_EQ(Rows::WriteSignature<&ReportSignatures::current>(m_context).substr(0, 9),
              "255254000");
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's own arguments.
    EXPECT_EQ((Rows::WriteSpring<&ReportSignatures::saved, &SignatureSummary::lowerSpringRange>(
                  m_context)),
              "-5");
}

TEST_F(BoundDataKeysTest, TheKeptValuesGoBackOverWhatALoadPutThere) {
    static constexpr std::string_view kNames[] = {"DeviceID", "Tag"};
    Rows::Put<std::uint32_t>("DeviceID", 0xC901);
    Rows::ReadText<"Tag">(m_context, "OWN");
    // The values are captured at this point, so it has to stand after the device's own values are
    // set and before the load's values replace them.
    const KeptBoundValues kept(kNames, &StoreSlot);
    Rows::Put<std::uint32_t>("DeviceID", 0x1234);
    Rows::ReadText<"Tag">(m_context, "FILE");
    // Count is not among kNames, so PutBack must leave this 5 alone.
    Rows::Put<std::int16_t>("Count", 5);

    kept.PutBack();

    EXPECT_EQ(Rows::Get<std::uint32_t>("DeviceID"), 0xC901U);
    EXPECT_EQ(BoundFieldText(StoreSlot("Tag")), "OWN");
    EXPECT_EQ(Rows::Get<std::int16_t>("Count"), 5) << "a value not kept stays the file's";
}

}  // namespace bound_data_keys_test
}  // namespace kv::appkit

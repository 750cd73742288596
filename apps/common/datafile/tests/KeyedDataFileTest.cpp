#include "datafile/KeyedDataFile.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <string>
#include <vector>

#include "ScratchEnvironment.h"

namespace kv::appkit {
namespace keyed_data_file_test {

TEST(KeyedDataFileNumbersTest, ValueTextsReadAsTheCLibraryReadsThem) {
    struct Case {
        const char* text;
        long number;
        double real;
    };
    const Case cases[] = {{"12", 12, 12.0},       {"  -7", -7, -7.0},      {"12abc", 12, 12.0},
                          {"abc", 0, 0.0},        {"", 0, 0.0},            {"+5", 5, 5.0},
                          {"3.75", 3, 3.75},      {"-0.5", 0, -0.5},       {"1e2", 1, 100.0},
                          {"99999999999999999999", LONG_MAX, 1e20}};
    for (const Case& c : cases) {
        EXPECT_EQ(DataLong(c.text), c.number) << c.text;
        EXPECT_DOUBLE_EQ(DataReal(c.text), c.real) << c.text;
    }
    EXPECT_EQ(DataInt("99999999999"), INT_MAX);
    EXPECT_EQ(DataInt("-99999999999"), INT_MIN);
}

TEST(KeyedDataFileNumbersTest, FixedWidthFieldsReadAsScanfDoes) {
    struct Case {
        const char* text;
        std::vector<int> widths;
        std::vector<int> numbers;
    };
    const Case cases[] = {
        {"05122009", {2, 2, 4}, {5, 12, 2009}},
        {"010020000000030040", {3, 3, 3, 3, 3, 3}, {10, 20, 0, 0, 30, 40}},
        // Blanks before a field are skipped and do not count towards its width.
        {" 1 2 3", {3, 3, 3}, {1, 2, 3}},
        // The reading stops at the first field without a number; the rest stay 0.
        {"012x45", {3, 3}, {12, 0}},
        {"0120", {3, 3, 3}, {12, 0, 0}},
        {"", {2, 2}, {0, 0}},
        {"-12", {3}, {-12}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FieldNumbers(c.text, c.widths), c.numbers) << c.text;
    }
    EXPECT_EQ(ThreeDigitNumbers("255001", 3), (std::vector<int>{255, 1, 0}));
}

// A short value fills what it lacks with the caller's filler, also after a field that is no
// number; the fields read keep their values.
TEST(KeyedDataFileNumbersTest, TheFieldsAShortValueLacksGetTheFiller) {
    EXPECT_EQ(ThreeDigitNumbers("001002", 4, 255), (std::vector<int>{1, 2, 255, 255}));
    EXPECT_EQ(ThreeDigitNumbers("", 2, 255), (std::vector<int>{255, 255}));
    EXPECT_EQ(ThreeDigitNumbers("007x", 3, 255), (std::vector<int>{7, 255, 255}));
    EXPECT_EQ(ThreeDigitNumbers("000000", 2, 255), (std::vector<int>{0, 0})) << "zeros are values";
}

TEST(KeyedDataFileFormatTest, WrittenTexts) {
    const std::uint8_t bytes[] = {0, 7, 42, 255};
    EXPECT_EQ(ThreeDigitList(bytes), "000007042255");
    EXPECT_EQ(RealValue(1.5), "1.500000");
    EXPECT_EQ(RealValue(-0.25), "-0.250000");
    EXPECT_EQ(RealValue1(99.96), "100.0");
    EXPECT_EQ(QuotedValue("TAG 1"), "\"TAG 1\"");
}

class KeyedDataFileTest : public ::testing::Test {
protected:
    std::filesystem::path File() const { return m_scratch.Root() / "device.dp2"; }
    kv::hartio::test::ScratchEnvironment m_scratch;
};

struct KeyedFileContext {
    int number = 0;
    std::string text;
    std::vector<std::string> order;
};

const DataKey<KeyedFileContext> kKeyedFileKeys[] = {
    {"Number", [](KeyedFileContext& c) { return std::to_string(c.number); },
     [](KeyedFileContext& c, const std::string& t) {
         c.order.push_back("Number");
         c.number = DataInt(t);
     }},
    {"Text", [](KeyedFileContext& c) { return QuotedValue(c.text); },
     [](KeyedFileContext& c, const std::string& t) {
         c.order.push_back("Text");
         c.text = t;
     },
     "N/A"},
    // Written only: the reader leaves it to the program.
    {"Extra", [](KeyedFileContext&) { return std::string("1"); }, nullptr},
};

TEST_F(KeyedDataFileTest, KeysAreUpdatedInPlaceAndReadBackWithoutQuotes) {
    {
        std::ofstream out(File());
        out << "[TYPE]\r\nDevice=JVP2A.0\r\n[DATA]\r\nText=old\r\nKeep=me\r\n";
    }
    KeyedFileContext written{42, "A TAG", {}};
    WriteDataKeys<KeyedFileContext>(File(), kKeyedFileKeys, written);

    std::ifstream in(File());
    const std::string content((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(content,
              "[TYPE]\r\nDevice=JVP2A.0\r\n[DATA]\r\nText=\"A TAG\"\r\nKeep=me\r\nNumber=42\r\n"
              "Extra=1\r\n");

    KeyedFileContext read;
    ReadDataKeys<KeyedFileContext>(File(), kKeyedFileKeys, read);
    EXPECT_EQ(read.number, 42);
    EXPECT_EQ(read.text, "A TAG");
    EXPECT_EQ(read.order, (std::vector<std::string>{"Number", "Text"}));
}

TEST_F(KeyedDataFileTest, AbsentKeysReadTheirAbsentTextAndLongValuesAreBounded) {
    {
        std::ofstream out(File());
        out << "[DATA]\nLong=\"" << std::string(250, 'x') << "\"\n";
    }
    KeyedFileContext read{7, "keep", {}};
    ReadDataKeys<KeyedFileContext>(File(), kKeyedFileKeys, read);
    EXPECT_EQ(read.number, 0) << "an absent number reads 0";
    EXPECT_EQ(read.text, "N/A");
    // The quotes go first, then the value is cut to the buffer.
    EXPECT_EQ(ReadDataValue(File(), "Long"), std::string(kDataValueBuffer - 1, 'x'));
    EXPECT_EQ(ReadDataValue(m_scratch.Root() / "missing.dp2", "Tag"), "");
}

TEST_F(KeyedDataFileTest, AKeyTheFileRefusesNamesTheFile) {
    // A folder that cannot be created: its parent is a plain file.
    { std::ofstream(m_scratch.Root() / "plain"); }
    const std::filesystem::path file = m_scratch.Root() / "plain" / "device.dp2";
    KeyedFileContext written;
    try {
        WriteDataKeys<KeyedFileContext>(file, kKeyedFileKeys, written);
        ADD_FAILURE() << "no error";
    } catch (const DataFileWriteError& error) {
        EXPECT_NE(std::string(error.what()).find(file.string()), std::string::npos) << error.what();
    }
    EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace keyed_data_file_test
}  // namespace kv::appkit

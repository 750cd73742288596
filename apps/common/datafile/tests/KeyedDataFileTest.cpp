/*
 * Tests for keyed text data files: how values are parsed and formatted, how a key table is written
 * to and read from a file, how a file is checked for completeness, and how a whole file is
 * replaced. The parsing and formatting tests work on plain strings, while the others share a
 * fixture that names one scratch path and leaves creating the file to each test. One key table
 * drives the write, read and rule tests, and its context records which readers ran. A second rule
 * table is run against a list of damaged and whole files.
 */
#include "datafile/KeyedDataFile.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ScratchEnvironment.h"
#include "datafile/FileReplacement.h"
#include "FullDisk.h"

namespace kv::appkit {
namespace keyed_data_file_test {

TEST(KeyedDataFileNumbersTest, ValueTextsReadAsTheCLibraryReadsThem) {
    struct Case {
        const char* text;
        long number;
        double real;
    };
    // Only the leading part that forms a number counts, and text without one gives 0. "1e2" is 1
    // as an integer because the reading stops at the 'e', but 100.0 as a real. The twenty nines
    // overflow a long and stop at LONG_MAX, while a double holds them as 1e20.
    const Case cases[] = {{"12", 12, 12.0},       {"  -7", -7, -7.0},      {"12abc", 12, 12.0},
                          {"abc", 0, 0.0},        {"", 0, 0.0},            {"+5", 5, 5.0},
                          {"3.75", 3, 3.75},      {"-0.5", 0, -0.5},       {"1e2", 1, 100.0},
                          {"99999999999999999999", LONG_MAX, 1e20}};
    for (const Case& c : cases) {
        EXPECT_EQ(DataLong(c.text), c.number) << c.text;
        EXPECT_DOUBLE_EQ(DataReal(c.text), c.real) << c.text;
    }
    // 99999999999 fits a 64-bit long but not an int, so a plain cast would cut off the high bits
    // and give an unrelated number; the value must stop at the end of the int range.
    EXPECT_EQ(DataInt("99999999999"), INT_MAX);
    EXPECT_EQ(DataInt("-99999999999"), INT_MIN);
}

TEST(KeyedDataFileNumbersTest, FixedWidthFieldsReadAsScanfDoes) {
    struct Case {
        const char* text;
        std::vector<int> widths;
        std::vector<int> numbers;
    };
    // The result holds one number for each width, whatever the text supplies. In " 1 2 3" each
    // field skips its blank and ends at the next one, giving 1, 2, 3. In "0120" the first field
    // takes "012", the second gets just "0", and the third finds nothing and stays 0.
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
    // Without a filler argument the missing third field becomes 0, which a caller can't tell from
    // a stored "000".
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
    // Every byte is padded to three digits, so 7 becomes "007" and the list can be split again by
    // width alone, as ThreeDigitNumbers does.
    EXPECT_EQ(ThreeDigitList(bytes), "000007042255");
    EXPECT_EQ(RealValue(1.5), "1.500000");
    EXPECT_EQ(RealValue(-0.25), "-0.250000");
    // One decimal is kept and rounded, not cut: 99.96 becomes 100.0, which also adds a digit
    // before the point.
    EXPECT_EQ(RealValue1(99.96), "100.0");
    EXPECT_EQ(QuotedValue("TAG 1"), "\"TAG 1\"");
}

class KeyedDataFileTest : public ::testing::Test {
protected:
    std::filesystem::path File() const { return m_scratch.Root() / "device.dp2"; }
    kv::hartio::test::ScratchEnvironment m_scratch;
};

// The readers append their key to `order`, so a test can tell which of them ran and in what
// sequence.
struct KeyedFileContext {
    int number = 0;
    std::string text;
    std::vector<std::string> order;
};

// A row holds the key, the function that makes its text, the function that takes the text back,
// and optionally the text to read when the key is absent. The row order matters: new keys are
// appended to the file in it and the readers run in it.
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
        // The inner block closes the stream, so the text is on file before WriteDataKeys opens it.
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
    // The file holds Text before Number, so this order shows that the readers follow the table and
    // not the file.
    EXPECT_EQ(read.order, (std::vector<std::string>{"Number", "Text"}));
}

TEST_F(KeyedDataFileTest, AbsentKeysReadTheirAbsentTextOrKeepTheValueAndLongValuesAreBounded) {
    {
        std::ofstream out(File());
        // The quotes make this value 252 characters long. Were it cut before the quotes are
        // removed, the opening quote would take up a place and the result would be one x short.
        out << "[DATA]\nLong=\"" << std::string(250, 'x') << "\"\n";
    }
    KeyedFileContext read{7, "keep", {}};
    ReadDataKeys<KeyedFileContext>(File(), kKeyedFileKeys, read);
    EXPECT_EQ(read.number, 7) << "an absent number is never read as 0: the value stays";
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
    // The message has to be examined, so the exception is caught by hand; ADD_FAILURE is reached
    // only if the write returns normally.
    try {
        WriteDataKeys<KeyedFileContext>(file, kKeyedFileKeys, written);
        ADD_FAILURE() << "no error";
    } catch (const DataFileWriteError& error) {
        EXPECT_NE(std::string(error.what()).find(file.string()), std::string::npos) << error.what();
    }
    EXPECT_FALSE(std::filesystem::exists(file));
}

// The rows of a restore with each kind of check.
const DataKeyRule kCheckedRules[] = {
    {"Tag", nullptr},
    {"Mode", &IntegerValue<std::uint8_t>},
    {"Count", &IntegerValue<std::int16_t>},
    {"Level", &RealNumberValue},
};

struct CheckCase {
    const char* name;
    std::string text;
    std::vector<std::string> missing;
    std::size_t faults;
    std::string named;  // a text the message holds
};

// "Mode= 255 " and "+32767" sit at the top of their types, so they pass; 256 and 40000 lie beyond
// them and give two faults. "Level=1." still reads as a number, so only the absent line end
// reveals the cut. Keys outside [DATA] count as missing, and the lacking section is a fault of its
// own. An empty file gives a single fault and no list of keys.
const CheckCase kCheckCases[] = {
    {"Whole", "[TYPE]\r\nDevice=X\r\n[DATA]\r\nTag=\"T\"\r\nMode=3\r\nCount=-7\r\n"
              "Level=1.5\r\n", {}, 0, ""},
    {"WholeWithBlanksAndNan", "[DATA]\nTag=\nMode= 255 \nCount=+32767\nLevel=nan\n", {}, 0, ""},
    {"CutInsideTheLastLine", "[DATA]\r\nTag=\"T\"\r\nMode=3\r\nCount=-7\r\nLevel=1.", {}, 1,
     "line end"},
    {"CutAfterTheHeader", "[TYPE]\r\nDevice=X\r\n[DATA]\r\n", {"Tag", "Mode", "Count", "Level"}, 0,
     "Missing keys: Tag, Mode, Count, Level"},
    {"CutAfterHalfTheKeys", "[DATA]\r\nTag=T\r\nMode=3\r\n", {"Count", "Level"}, 0, "Count"},
    {"NotANumber", "[DATA]\nTag=T\nMode=3x\nCount=1\nLevel=1\n", {}, 1, "\"3x\" of Mode"},
    {"OutOfTheTypesRange", "[DATA]\nTag=T\nMode=256\nCount=40000\nLevel=1\n", {}, 2, "Count"},
    {"NotAReal", "[DATA]\nTag=T\nMode=1\nCount=1\nLevel=1,5\n", {}, 1, "Level"},
    {"NoDataSection", "Tag=T\nMode=1\nCount=1\nLevel=1\n", {"Tag", "Mode", "Count", "Level"}, 1,
     "[DATA]"},
    {"Empty", "", {}, 1, "empty"},
};

class DataFileCheckTest : public KeyedDataFileTest,
                          public ::testing::WithParamInterface<CheckCase> {};

TEST_P(DataFileCheckTest, NamesTheFileWhatItLacksAndWhatIsWrong) {
    const CheckCase& c = GetParam();
    {
        // Binary mode keeps the line ends exactly as the case spells them, which the cases about
        // cut files depend on.
        std::ofstream out(File(), std::ios::binary);
        out << c.text;
    }
    const DataFileFaults faults = CheckDataFile(File(), kCheckedRules);
    EXPECT_EQ(faults.missing, c.missing);
    EXPECT_EQ(faults.faults.size(), c.faults);
    EXPECT_EQ(faults.Whole(), c.missing.empty() && c.faults == 0);
    if (!faults.Whole()) {
        const std::string text = faults.Text(File());
        EXPECT_NE(text.find(File().string()), std::string::npos) << text;
        EXPECT_NE(text.find(c.named), std::string::npos) << text;
    }
}

// The case name becomes part of the test name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Files, DataFileCheckTest, ::testing::ValuesIn(kCheckCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyedDataFileTest, TheRulesAreTheRowsReadButTheOnesAnOlderFileMayLack) {
    const std::string_view optional[] = {"Text"};
    // Of the three rows, Extra has no reader and gets no rule, and Text is named optional, which
    // leaves Number. Without the optional list Text comes back and the count is 2.
    const std::vector<DataKeyRule> rules = DataKeyRules<KeyedFileContext>(kKeyedFileKeys, optional);
    ASSERT_EQ(rules.size(), 1U);
    EXPECT_STREQ(rules[0].key, "Number");
    EXPECT_EQ(DataKeyRules<KeyedFileContext>(kKeyedFileKeys).size(), 2U);
}

TEST_F(KeyedDataFileTest, AWholeFileWriteOntoAFullDiskKeepsTheOldFile) {
    {
        std::ofstream out(File(), std::ios::binary);
        out << "[DATA]\r\nTag=OLD\r\n";
    }
    const std::string large(4096, 'x');
    {
        // The limit lasts until the end of this block, so the same write can succeed further down.
        const kv::hartio::test::FullDisk full(1024);
        ASSERT_TRUE(full.Holds());
        EXPECT_THROW(WriteWholeFile(File(), large), DataFileWriteError);
    }
    EXPECT_EQ(ReadDataValue(File(), "Tag"), "OLD");
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(m_scratch.Root())) {
        // Matching a part of the name also counts a temporary file named after the target with
        // something added.
        files += entry.path().filename().string().find("device.dp2") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(files, 1U) << "no temporary file is left";
    WriteWholeFile(File(), large);
    std::ifstream in(File(), std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), large);
}

}  // namespace keyed_data_file_test
}  // namespace kv::appkit

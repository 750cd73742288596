/*
 * Checks TextLibrary against a real built library, rctest, which must lie in the program folder,
 * and then the process-wide accessors built on it. Tests that read texts directly open their own
 * copy through OpenTestLibrary and end early when it returns null. The ProgramTexts test changes
 * state shared by the whole process, so it clears the library both before and after its checks.
 * The hand-built table and the build version need no library.
 */
#include "kv/rc/TextLibrary.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>

#include "kv/platform/Paths.h"
#include "kv/rc/BuildVersion.h"
#include "kv/rc/ExportedTexts.h"
#include "kv/rc/ProgramTexts.h"

namespace kv::rc {
namespace {

constexpr const char* kTestProgram = "rctest";

// ASSERT macros work only in functions returning void, so a failed load is merely recorded here
// with its error text; each caller has to stop on null itself.
std::unique_ptr<TextLibrary> OpenTestLibrary() {
    std::string error;
    auto library = TextLibrary::Open(kTestProgram, kv::platform::ProgramFolder(), error);
    EXPECT_TRUE(library) << error;
    return library;
}

TEST(TextLibraryTest, OpensTheProgramLibraryFromTheFolder) {
    auto library = OpenTestLibrary();
    ASSERT_TRUE(library);
    EXPECT_EQ(library->Path(), kv::platform::ProgramFolder() / "librc_rctest.so");
    EXPECT_EQ(library->Text("sRcTestText"), "Text from the test library");
}

TEST(TextLibraryTest, EveryProgramLibraryCarriesTheFrameworkTexts) {
    auto library = OpenTestLibrary();
    ASSERT_TRUE(library);
    for (const char* name :
         {symbol::kMonthCodes, symbol::kTagCharsRefused, symbol::kDescriptorCharsRefused,
          symbol::kMessageCharsRefused, symbol::kDateRefused}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(library->Text(name).empty());
    }
}

TEST(TextLibraryTest, AMissingSymbolGivesNothing) {
    auto library = OpenTestLibrary();
    ASSERT_TRUE(library);
    EXPECT_EQ(library->Symbol("sNoSuchText"), nullptr);
    EXPECT_TRUE(library->Text("sNoSuchText").empty());
}

TEST(TextLibraryTest, RefusesNamesThatAreNotPlainAndLibrariesThatAreMissing) {
    struct Case {
        const char* name;
        const char* program;
        const char* errorPart;
    };
    // The first four names fail the character check before a path is built. "nosuch" passes it and
    // fails in the loader, so its error has to carry the file name.
    const Case cases[] = {
        {"empty name", "", "Invalid text library name"},
        {"path in the name", "../rctest", "Invalid text library name"},
        {"slash in the name", "a/b", "Invalid text library name"},
        {"blank in the name", "rc test", "Invalid text library name"},
        {"no such library", "nosuch", "librc_nosuch.so"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_EQ(TextLibrary::Open(c.program, kv::platform::ProgramFolder(), error), nullptr);
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
    }
}

TEST(TextLibraryTest, MonthCodesHoldThirteenEntriesOfLettersAndBlank) {
    auto library = OpenTestLibrary();
    ASSERT_TRUE(library);
    auto codes = library->MonthCodes();
    ASSERT_EQ(codes.size(), TextLibrary::kMonthCodesLength);
    EXPECT_EQ(codes.substr(0, 4), "JAN ");
    // Entry n starts at n * 4, so the 13th, "UNKN", sits at offset 48. It fills all four places,
    // which is why the last one may be a letter as well as a blank.
    for (std::size_t entry = 0; entry < 13; ++entry) {
        SCOPED_TRACE(entry);
        auto code = codes.substr(entry * 4, 4);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_TRUE(std::isupper(static_cast<unsigned char>(code[i])));
        }
        EXPECT_TRUE(code[3] == ' ' || std::isupper(static_cast<unsigned char>(code[3])));
    }
}

TEST(TextLibraryTest, UnitTableIsParallelAndNamesKnownCodes) {
    auto library = OpenTestLibrary();
    ASSERT_TRUE(library);
    auto units = library->UnitNames();
    ASSERT_FALSE(units.empty());
    EXPECT_EQ(units.codes.size(), units.names.size());
    std::set<int> seen;
    for (std::size_t i = 0; i < units.codes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(units.codes[i], UnitNameTable::kEndOfCodes);
        // NameOf returns the first match, so a repeated code would make the later name
        // unreachable.
        EXPECT_TRUE(seen.insert(units.codes[i]).second);
        // Has to be fatal, because the next line reads through the pointer.
        ASSERT_NE(units.names[i], nullptr);
        EXPECT_NE(units.names[i][0], '\0');
    }
    struct Case {
        // An int, because the trace would print a std::uint8_t as a character.
        int code;
        const char* name;
    };
    const Case known[] = {{1, "inH2O"}, {6, "psi"}, {7, "bar"}, {12, "kPa"},  {32, "degC"},
                          {33, "degF"}, {39, "mA"}, {57, "%"},  {237, "MPa"}, {251, "None"}};
    for (const Case& c : known) {
        SCOPED_TRACE(c.code);
        const char* name = units.NameOf(static_cast<std::uint8_t>(c.code));
        ASSERT_NE(name, nullptr);
        EXPECT_STREQ(name, c.name);
    }
    // Codes 0 and 200 are gaps: the table starts at 1 and jumps from 169 to 235. 255 is turned
    // away before the scan.
    EXPECT_EQ(units.NameOf(0), nullptr);
    EXPECT_EQ(units.NameOf(200), nullptr);
    EXPECT_EQ(units.NameOf(255), nullptr);
}

TEST(TextLibraryTest, AHandBuiltTableStopsAtItsEnd) {
    // No closing 255 here: the span sizes alone end the search. The table only views these arrays,
    // so they must outlive it.
    const std::uint8_t codes[] = {1, 2};
    const char* const names[] = {"one", "two"};
    UnitNameTable table{std::span(codes), std::span(names)};
    EXPECT_STREQ(table.NameOf(2), "two");
    EXPECT_EQ(table.NameOf(3), nullptr);
    EXPECT_EQ(UnitNameTable{}.NameOf(1), nullptr);
}

TEST(ProgramTextsTest, LoadsSwapsAndKeepsTheLibraryOnFailure) {
    SetProgramTexts(nullptr);
    EXPECT_EQ(ProgramTexts(), nullptr);
    EXPECT_TRUE(ProgramText("sUTIL5").empty());
    EXPECT_TRUE(ProgramMonthCodes().empty());
    EXPECT_TRUE(ProgramUnitNames().empty());

    std::string error;
    ASSERT_TRUE(LoadProgramTexts(kTestProgram, error)) << error;
    EXPECT_FALSE(ProgramText("sUTIL5").empty());
    EXPECT_EQ(ProgramMonthCodes().size(), TextLibrary::kMonthCodesLength);
    EXPECT_STREQ(ProgramUnitNames().NameOf(6), "psi");

    // The failed load must leave the very same object installed, hence the comparison of
    // addresses.
    const TextLibrary* loaded = ProgramTexts();
    EXPECT_FALSE(LoadProgramTexts("nosuch", error));
    EXPECT_NE(error.find("librc_nosuch.so"), std::string::npos);
    EXPECT_EQ(ProgramTexts(), loaded);
    SetProgramTexts(nullptr);
}

TEST(BuildVersionTest, IsMajorMinorPatch) {
    const std::string version = BuildVersion();
    int dots = 0;
    // The text must start with a digit, each dot must be followed by one, and other characters
    // must be digits. With exactly two dots, "1.2.3" passes; "1..2" fails at its first dot, and
    // "1.2." fails because nothing follows the last one.
    bool digitsBetween = !version.empty() && std::isdigit(static_cast<unsigned char>(version[0]));
    for (std::size_t i = 0; i < version.size(); ++i) {
        if (version[i] == '.') {
            ++dots;
            digitsBetween = digitsBetween && i + 1 < version.size() &&
                            std::isdigit(static_cast<unsigned char>(version[i + 1]));
        } else {
            digitsBetween = digitsBetween && std::isdigit(static_cast<unsigned char>(version[i]));
        }
    }
    EXPECT_EQ(dots, 2) << version;
    EXPECT_TRUE(digitsBetween) << version;
}

}  // namespace
}  // namespace kv::rc

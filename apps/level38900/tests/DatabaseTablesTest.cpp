// The Database dialog's rules without a window: the standard-height search, the list mapping of
// the device bytes and the validation of the entries, each as one table.

#include "database/DatabaseTables.h"

#include <gtest/gtest.h>

#include <string>

namespace kv::level38900::database_tables_test {
namespace {

// Checks the Database dialog's table functions with plain calls and fixed numbers: the height
// search, the mapping between device bytes and list indexes, the reading of the height text and
// the validation of the entries. The tests share no state. In the height search, byte mapping and
// validation tests a loop runs through a table, and SCOPED_TRACE names the failing row. This
// function is the unit lookup handed to ValidateDatabaseEntries; it compares whole names and gives
// 255 for a name it does not hold, which is how the validation table reaches "Invalid Units!" with
// "ton".
std::uint8_t FakeUnitCode(std::string_view name) {
    struct {
        std::string_view name;
        std::uint8_t code;
    } constexpr units[] = {{"Cu_In", 113}, {"liter", 41}, {"g", 60},   {"kg", 61},
                           {"pound", 63},  {"inch", 47},  {"mm", 49}};
    for (const auto& unit : units) {
        if (unit.name == name) {
            return unit.code;
        }
    }
    return 255;
}

// The ratio of the height to the entry decides, not the difference: 48.0004 / 48 is about
// 1.0000083 and matches, while 14.0002 / 14 is about 1.0000143 and gives -1. The unit picks the
// part of the list, so 14 mm and 356 inch find nothing. The "ft" row lands on entry 1, in the part
// before "Custom(inches)".
TEST(DatabaseTables, FindsTheStandardHeightWithinItsTolerance) {
    struct {
        double height;
        const char* unit;
        int entry;
    } const cases[] = {
        {14.0, "inch", 0},     {120.0, "inch", 7},    {48.0004, "inch", 2},
        {14.0002, "inch", -1},  {1219.0, "mm", 11},    {1524.0, "mm", -1},
        {356.0, "mm", 9},      {3048.0, "mm", 15},    {14.0, "mm", -1},
        {356.0, "inch", -1},   {0.0, "inch", -1},     {0.00001, "mm", -1},
        // The rule holds against its own loose example: 1219 / 1219.2 is outside 1 +- 0.00001.
        {1219.2, "mm", -1},    {-14.0, "inch", -1},   {32.0, "ft", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.height) + " " + c.unit);
        EXPECT_EQ(FindStandardHeight(c.height, c.unit), c.entry);
    }
    // The search result and the texts share one index: 1219 mm is found at 11, and text 11 is
    // "1219". Entries 8 and 16 are the custom choices, which close the inch and the mm part, so an
    // entry inserted in the table shifts both.
    EXPECT_EQ(StandardHeightTexts()[11], "1219");
    EXPECT_EQ(StandardHeightTexts()[8], "Custom(inches)");
    EXPECT_EQ(StandardHeightTexts()[16], "Custom(mm)");
}

// Force and arm length match the whole byte, so the combined value 3 falls back to index 0. The
// material looks at the low three bits and the highest one set wins: 3 is 011 and gives 2, 5 is
// 101 and gives 3, and 0x1A has 010 there and gives 2.
TEST(DatabaseTables, MapsTheDeviceBytesToTheListsAndBack) {
    struct {
        std::uint8_t device;
        int force, armLength, material;
    } const cases[] = {
        {0, 0, 0, 0}, {1, 1, 0, 1}, {2, 2, 1, 2}, {3, 0, 0, 2},  {4, 3, 2, 3},
        {5, 0, 0, 3}, {7, 0, 0, 3}, {8, 0, 3, 0}, {16, 0, 0, 0}, {0x1A, 0, 0, 2},
    };
    for (const auto& c : cases) {
        // The cast makes the trace print a number; a std::uint8_t would be streamed as a
        // character.
        SCOPED_TRACE(static_cast<int>(c.device));
        EXPECT_EQ(ForceIndex(c.device), c.force);
        EXPECT_EQ(ArmLengthIndex(c.device), c.armLength);
        EXPECT_EQ(ChamberMaterialIndex(c.device), c.material);
    }
    // The way back yields single bits, so a combined byte does not survive the round trip:
    // material 3 becomes index 2 and then byte 2. The last element of each array is for index 4,
    // which no row above produces and which must give 0.
    const std::uint8_t forces[] = {0, 1, 2, 4, 0};
    const std::uint8_t arms[] = {0, 2, 4, 8, 0};
    const std::uint8_t materials[] = {0, 1, 2, 4, 0};
    for (int index = 0; index < 5; ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(ForceFromIndex(index), forces[index]);
        EXPECT_EQ(ArmLengthFromIndex(index), arms[index]);
        EXPECT_EQ(ChamberMaterialBits(index), materials[index]);
    }
}

// A leading blank and a closing inch mark are accepted. An inch mark inside the text or letters
// after the digits refuse the whole text, so "12ab" is not read as 12.
TEST(DatabaseTables, ReadsTheHeightTextWithItsInchMark) {
    EXPECT_EQ(ReadDatabaseHeight("48\""), 48.0F);
    EXPECT_EQ(ReadDatabaseHeight(" 12.5"), 12.5F);
    EXPECT_EQ(ReadDatabaseHeight("1524.00"), 1524.0F);
    EXPECT_FALSE(ReadDatabaseHeight("4\"8"));
    EXPECT_FALSE(ReadDatabaseHeight("Custom(mm)"));
    EXPECT_FALSE(ReadDatabaseHeight("12ab"));
}

TEST(DatabaseTables, ValidatesTheEntriesInOrder) {
    // The initialiser is positional, so reordering members of DatabaseEntries changes the meaning
    // of these values without a compile error. The entries pass as they stand, and a row has to
    // spoil just what it is about.
    const DatabaseEntries good{1.0, 2.0, 3.0, "liter", "kg", "inch", "48\"", false,
                               true, true, false, false};
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*edit)(DatabaseEntries&);
        const char* message;  // null: passes
        // The control that the refusal points to, 0 where it names none. On passing rows neither
        // this nor the icon is compared.
        int focus;
        DatabaseIcon icon;
    };
    // Some rows hold two faults to pin the order of the checks: negative volume, weight and
    // diameter first, then the units, then the height text, then the ranges. "height text" also
    // sets a volume of 99 liter, above the limit of 40, and must still get the number message. The
    // diameter's upper limit depends on customHeight, so 19.69 is refused in one row and passes in
    // another.
    const Case cases[] = {
        {"good", [](DatabaseEntries&) {}, nullptr, 0, DatabaseIcon::Warning},
        {"zeroes pass", [](DatabaseEntries& e) { e.volume = e.weight = e.diameter = 0; },
         nullptr, 0, DatabaseIcon::Warning},
        {"volume", [](DatabaseEntries& e) { e.volume = -0.1; e.weight = -1; },
         "Displacer Volume must be more than 0.", 0, DatabaseIcon::Warning},
        {"weight", [](DatabaseEntries& e) { e.weight = -1; e.diameter = -1; },
         "Displacer weight must be more than 0.", 0, DatabaseIcon::Warning},
        {"diameter", [](DatabaseEntries& e) { e.diameter = -1; },
         "Displacer diameter must be more than 0.", 0, DatabaseIcon::Warning},
        {"unit", [](DatabaseEntries& e) { e.weightUnit = "ton"; e.heightText = "x"; },
         "Invalid Units!", 0, DatabaseIcon::Warning},
        {"height text", [](DatabaseEntries& e) { e.heightText = "4x"; e.volume = 99; },
         "Please enter a number", kDbHeightList, DatabaseIcon::Information},
        {"height mm", [](DatabaseEntries& e) { e.heightUnit = "mm"; e.heightText = "100001"; },
         "Displacer height must be between 0 mm and 100000 mm.", kDbHeightList,
         DatabaseIcon::Warning},
        {"height mm top", [](DatabaseEntries& e) { e.heightUnit = "mm"; e.heightText = "100000"; },
         nullptr, 0, DatabaseIcon::Warning},
        {"height inch", [](DatabaseEntries& e) { e.heightText = "3937.5"; },
         "Displacer height must be between 0 inch and 3937.00 inch.", kDbHeightList,
         DatabaseIcon::Warning},
        {"height negative", [](DatabaseEntries& e) { e.heightText = "-1"; },
         "Displacer height must be between 0 inch and 3937.00 inch.", kDbHeightList,
         DatabaseIcon::Warning},
        {"diameter inch", [](DatabaseEntries& e) { e.customHeight = true; e.diameter = 19.69; },
         "Displacer diameter must be between 0 inch and 19.68 inch.", kDbDiameterEdit,
         DatabaseIcon::Warning},
        {"diameter standard", [](DatabaseEntries& e) { e.diameter = 19.69; }, nullptr, 0,
         DatabaseIcon::Warning},
        {"diameter mm",
         [](DatabaseEntries& e) {
             // The upper diameter limit applies to a custom height, and its unit follows the
             // height's unit, so both fields have to change to reach the 500 mm text.
             e.customHeight = true;
             e.heightUnit = "mm";
             e.heightText = "1524";
             e.diameter = 500.5;
         },
         "Displacer diameter must be between 0 mm and 500 mm.", kDbDiameterEdit,
         DatabaseIcon::Warning},
        {"liter", [](DatabaseEntries& e) { e.volume = 40.01; },
         "Displacer Volume must be between 0 liter and 40 liter.", kDbVolumeEdit,
         DatabaseIcon::Warning},
        {"cubic inch", [](DatabaseEntries& e) { e.volumeUnit = "Cu_In"; e.volume = 2442; },
         "Displacer Volume must be between 0 Cubic Inches and 2441 Cubic Inches.", kDbVolumeEdit,
         DatabaseIcon::Warning},
        {"gram", [](DatabaseEntries& e) { e.weightUnit = "g"; e.weight = 100001; },
         "Displacer Weight must be between 0 gram and 100000 grams.", kDbWeightEdit,
         DatabaseIcon::Warning},
        {"kilogram", [](DatabaseEntries& e) { e.weight = 100.5; },
         "Displacer Weight must be between 0 kg and 100 kg.", kDbWeightEdit,
         DatabaseIcon::Warning},
        {"pound", [](DatabaseEntries& e) { e.weightUnit = "pound"; e.weight = 220.46; },
         "Displacer Weight must be between 0 lb and 220.45 lb.", kDbWeightEdit,
         DatabaseIcon::Warning},
        {"options", [](DatabaseEntries& e) { e.withDisplacer = false; },
         "The other options must be selected with option With Displacer.", 0,
         DatabaseIcon::Warning},
        {"no options", [](DatabaseEntries& e) { e.withDisplacer = e.nonStandard = false; },
         nullptr, 0, DatabaseIcon::Warning},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each row keeps one row's edit out of the next.
        DatabaseEntries entries = good;
        c.edit(entries);
        const std::optional<DatabaseRefusal> refusal = ValidateDatabaseEntries(entries, FakeUnitCode);
        if (c.message == nullptr) {
            // The streamed message is evaluated only when the expectation fails, that is when a
            // refusal exists, so an empty optional is not dereferenced.
            EXPECT_FALSE(refusal.has_value()) << refusal->message;
            continue;
        }
        // The lines below dereference the refusal, so a missing one must end the test here.
        ASSERT_TRUE(refusal.has_value());
        EXPECT_EQ(refusal->message, c.message);
        EXPECT_EQ(refusal->focus, c.focus);
        EXPECT_EQ(refusal->icon, c.icon);
    }
}

}  // namespace
}  // namespace kv::level38900::database_tables_test

// The PRM device list, the plug-in library's loading and the text conversions at its boundary.

#include <gtest/gtest.h>

#include <string>

#include "prm/PrmDeviceList.h"
#include "prm/PrmPlugInLibrary.h"
#include "prm/PrmText.h"

namespace kv::hartio::test {
namespace {

TEST(PrmDeviceListTest, ADeviceIsListedOncePerDeviceId) {
    PrmDeviceList list;
    EXPECT_EQ(list.Add(0x123456, "a"), PrmDeviceList::AddResult::Added);
    // The second add is no error, but its path is ignored: the entry keeps "a", as checked below.
    EXPECT_EQ(list.Add(0x123456, "b"), PrmDeviceList::AddResult::Known);
    EXPECT_EQ(list.Count(), 1u);
    const auto entry = list.FindByUniqueId(0x123456);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->path, "a");
}

TEST(PrmDeviceListTest, AFullListRefusesFurtherDevices) {
    PrmDeviceList list;
    for (std::size_t i = 0; i < PrmDeviceList::kCapacity; ++i) {
        // Ids start at 1 and differ from one another; a repeated id would return Known and the
        // list would not fill up.
        ASSERT_EQ(list.Add(static_cast<std::int32_t>(i + 1), "p"), PrmDeviceList::AddResult::Added);
    }
    // The id must lie outside those added above, or the answer would be Known instead of Full.
    EXPECT_EQ(list.Add(0x7FFFFF, "late"), PrmDeviceList::AddResult::Full);
    EXPECT_EQ(list.Count(), PrmDeviceList::kCapacity);
    EXPECT_FALSE(list.FindByUniqueId(0x7FFFFF));
}

TEST(PrmDeviceListTest, PathsKeepAtMost255Characters) {
    PrmDeviceList list;
    (void)list.Add(7, std::string(300, 'x'));
    // A path that is too long is cut to the limit, and the device is still listed.
    EXPECT_EQ(list.FindByUniqueId(7)->path.size(), PrmDeviceList::kPathChars);
}

TEST(PrmDeviceListTest, TheUniqueIdMatchesTheLow24BitsAndHandlesGoBackOnce) {
    PrmDeviceList list;
    (void)list.Add(0x01ABCDEF, "p");
    // The stored id has 01 in its top byte; the lookup compares the low 24 bits, so ABCDEF finds
    // it.
    const auto entry = list.FindByUniqueId(0xABCDEF);
    ASSERT_TRUE(entry);
    list.SetHandle(entry->index, 0x99);
    EXPECT_EQ(list.FindByUniqueId(0xABCDEF)->handle, 0x99u);
    // Taking the handles also empties the list, so a second call returns none and a handle cannot
    // be handed out twice.
    EXPECT_EQ(list.TakeOpenHandles(), std::vector<PrmZHandle>{0x99});
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_TRUE(list.TakeOpenHandles().empty());
}

struct LoadCase {
    const char* name;
    const char* path;
    HRESULT result;
};

class PrmLibraryTest : public ::testing::TestWithParam<LoadCase> {};

TEST_P(PrmLibraryTest, LoadingReportsWhatIsMissing) {
    const LoadCase& c = GetParam();
    // Starts null so that the failure cases can show that no entry points were handed out.
    const PrmEntryPoints* entryPoints = nullptr;
    EXPECT_EQ(LoadPrmPlugInLibrary(c.path, &entryPoints), c.result);
    if (c.result == S_OK) {
        ASSERT_NE(entryPoints, nullptr);
        EXPECT_NE(entryPoints->hartSndRcvCmd, nullptr);
        const PrmEntryPoints* again = nullptr;
        EXPECT_EQ(LoadPrmPlugInLibrary(c.path, &again), S_OK);
        // Loading the same path again must give the same table of entry points, not a second one.
        EXPECT_EQ(again, entryPoints);
    } else {
        EXPECT_EQ(entryPoints, nullptr);
    }
}

// A library that is found but lacks an entry point gives a different error from one that is not
// found. The two KV_FAKE macros must be defined as library paths when this is compiled.
const LoadCase kLoads[] = {
    {"Complete", KV_FAKE_PRMZ_PATH, S_OK},
    {"LacksAnEntryPoint", KV_FAKE_PRMZ_INCOMPLETE_PATH, CO_E_ERRORINDLL},
    {"Missing", "/nonexistent/libprmZ.so", CO_E_DLLNOTFOUND},
    {"ProgramFolderHasNone", "prmZ", CO_E_DLLNOTFOUND},
};

INSTANTIATE_TEST_SUITE_P(Prm, PrmLibraryTest, ::testing::ValuesIn(kLoads),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PrmTextTest, RoundTripsAndBoundsBytesWithoutCuttingACharacter) {
    const std::string text = "Ventil \xC3\xBC \xF0\x9F\x94\xA7";  // u-umlaut, a 4-byte character
    const std::u16string wide = ToUtf16(text);
    EXPECT_EQ(wide.size(), 11u);  // 8 + 1 + a surrogate pair
    EXPECT_EQ(FromUtf16(wide, 256), text);
    // The text is 14 bytes in UTF-8. The part before the last character takes 10, and adding its 4
    // would pass the limit of 12, so the result stops at 10 instead of holding half a character.
    EXPECT_EQ(FromUtf16(wide, 12), "Ventil \xC3\xBC ");     // the 4-byte character does not fit
    EXPECT_EQ(FromUtf16(u"\xD800x", 16), "\xEF\xBF\xBDx");  // a lone surrogate
    // An invalid byte becomes one replacement character, U+FFFD, and the text after it is kept.
    EXPECT_EQ(ToUtf16("\xFFok"), u"\xFFFDok");
}

}  // namespace
}  // namespace kv::hartio::test

/*
 * Checks how settings files in INI form are read and edited, often to the byte. A typical test
 * writes a file into the fixture's folder with WriteBytes, calls the read or write functions on
 * its path, and compares the returned value or the whole file from ReadBytes. The file on disk is
 * the state that passes from a write to the next read. One test uses a bare file name, and for
 * that changes an environment variable and puts it back.
 */
#include "kv/platform/ProfileFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "helpers/ScratchFolder.h"
#include "kv/platform/Paths.h"

namespace {

namespace fs = std::filesystem;
using kv::platform::GetPrivateProfileInt;
using kv::platform::GetPrivateProfileString;
using kv::platform::WritePrivateProfileString;
using kv::platform::test::ReadBytes;
using kv::platform::test::WriteBytes;

// gtest builds a new fixture for each test, so each starts in an empty folder. m_scratch must stay
// the first member: the two paths are built from it, and being destroyed last it removes the
// folder at the end.
class ProfileFileTest : public ::testing::Test {
protected:
    std::vector<std::string> FolderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_folder)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    kv::platform::test::ScratchFolder m_scratch{"kv-profile"};
    const fs::path m_folder = m_scratch.Path();
    const fs::path m_file = m_folder / "Test.ini";
};

const std::string kHandWritten =
    "; Orlent settings, edited by hand\r\n"
    "[HART]\r\n"
    "STO = 10000\r\n"
    "\r\n"
    "; frame gap\r\n"
    "DELAY21=5\r\n"
    "\r\n"
    "[Ports]\r\n"
    "COM1=/dev/ttyS0\r\n";

TEST_F(ProfileFileTest, ChangingAKeyKeepsEveryOtherByteOfAHandWrittenFile) {
    WriteBytes(m_file, kHandWritten);
    // The lower-case names must match, yet the file's own capitals and the blanks around '=' have
    // to stay.
    ASSERT_TRUE(WritePrivateProfileString("hart", "sto", "20000", m_file));

    std::string expected = kHandWritten;
    expected.replace(expected.find("10000"), 5, "20000");
    EXPECT_EQ(ReadBytes(m_file), expected);
    EXPECT_EQ(GetPrivateProfileInt("HART", "STO", 0, m_file), 20000);
}

TEST_F(ProfileFileTest, NewKeyGoesAfterTheSectionsLastKeyWithTheFilesLineEnd) {
    WriteBytes(m_file, kHandWritten);
    ASSERT_TRUE(WritePrivateProfileString("HART", "Retries", "5", m_file));

    std::string expected = kHandWritten;
    // "DELAY21=5" is nine characters and CRLF two, so 11 leads to the start of the next line. The
    // new key thus lands before the blank line that parts [HART] from [Ports].
    expected.insert(expected.find("DELAY21=5\r\n") + 11, "Retries=5\r\n");
    EXPECT_EQ(ReadBytes(m_file), expected);
}

TEST_F(ProfileFileTest, NewSectionGoesToTheEndOfTheFile) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"CRLF file", "[A]\r\nx=1\r\n"},
        {"LF file", "[A]\nx=1\n"},
        {"last line without line end", "[A]\nx=1"},
    };
    for (const auto& [name, content] : cases) {
        SCOPED_TRACE(name);
        WriteBytes(m_file, content);
        ASSERT_TRUE(WritePrivateProfileString("B", "y", "2", m_file));
        // Expects CRLF if the content has one, else LF. In the third case the unfinished last line
        // must be closed first, giving "[A]\nx=1\n[B]\ny=2\n", or the header would run on as
        // "x=1[B]".
        const std::string end = content.find("\r\n") != std::string::npos ? "\r\n" : "\n";
        EXPECT_EQ(ReadBytes(m_file), "[A]" + end + "x=1" + end + "[B]" + end + "y=2" + end);
    }
}

TEST_F(ProfileFileTest, WriteCreatesFileSectionAndKey) {
    ASSERT_TRUE(
        WritePrivateProfileString("Multiple Instance", "MultipleInstanceAllowed", "0", m_file));
    EXPECT_EQ(ReadBytes(m_file), "[Multiple Instance]\nMultipleInstanceAllowed=0\n");
}

TEST_F(ProfileFileTest, KeyAndSectionNamesIgnoreCase) {
    WriteBytes(m_file, "[Ports]\nPort=1\n");
    ASSERT_TRUE(WritePrivateProfileString("PORTS", "PORT", "2", m_file));
    EXPECT_EQ(ReadBytes(m_file), "[Ports]\nPort=2\n") << "\"Port\" and \"PORT\" are one key";
    EXPECT_EQ(GetPrivateProfileString("ports", "port", "", m_file), "2");
    EXPECT_EQ(GetPrivateProfileInt("pOrTs", "PoRt", 0, m_file), 2);
}

struct IntCase {
    const char* name;
    const char* line;  // the key line, or nullptr for no key at all
    int want;
};

// The default stands in for a missing key or a blank value. Text that does not start with a number
// gives 0 instead, and "0x10" gives 0 because reading stops at the 'x'. Numbers outside the range
// of int are clamped, so 99999999999 gives INT_MAX.
TEST_F(ProfileFileTest, GetPrivateProfileIntReadsSignAndLeadingDigits) {
    // No line above holds the number 77, so getting it back means the default was used.
    constexpr int kDefault = 77;
    const std::vector<IntCase> cases = {
        {"digits then letters", "Value=12abc", 12},
        {"letters", "Value=abc", 0},
        {"missing key", nullptr, kDefault},
        {"empty value", "Value=", kDefault},
        {"blank value", "Value=   ", kDefault},
        {"negative", "Value=-7", -7},
        {"plus sign", "Value=+5", 5},
        {"blanks around", "Value =  42  ", 42},
        {"quoted", "Value=\"17\"", 17},
        {"hex is not read", "Value=0x10", 0},
        {"above int range", "Value=99999999999", INT_MAX},
        {"below int range", "Value=-99999999999", INT_MIN},
        {"lowest int", "Value=-2147483648", INT_MIN},
    };
    for (const IntCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(m_file, std::string("[S]\n") + (c.line ? c.line : "Other=1") + "\n");
        EXPECT_EQ(GetPrivateProfileInt("S", "Value", kDefault, m_file), c.want);
    }
}

struct ReadCase {
    const char* name;
    const char* content;
    const char* section;
    const char* key;
    const char* want;
};

// A key with nothing after '=' counts as found and gives "", where the integer reader falls back
// to its default. Quotes go when the same mark stands at both ends, but a lone quote stays
// although it is first and last character at once. Of two equal keys or sections the first counts.
TEST_F(ProfileFileTest, GetPrivateProfileStringReadsLikeWindows) {
    const std::vector<ReadCase> cases = {
        {"double quotes stripped", "[S]\nK=\"a b\"\n", "S", "K", "a b"},
        {"single quotes stripped", "[S]\nK='x'\n", "S", "K", "x"},
        {"unmatched quotes kept", "[S]\nK=\"x'\n", "S", "K", "\"x'"},
        {"lone quote kept", "[S]\nK=\"\n", "S", "K", "\""},
        {"blanks around key and value", "[S]\n  K \t=  v w  \n", "S", "K", "v w"},
        {"blanks inside brackets", "[ S ]\nK=1\n", "S", "K", "1"},
        {"blanks around looked-up names", "[S]\nK=1\n", " S ", " K ", "1"},
        {"value holding '='", "[S]\nK=a=b\n", "S", "K", "a=b"},
        {"first of two keys", "[S]\nK=1\nK=2\n", "S", "K", "1"},
        {"first of two sections", "[S]\nK=1\n[S]\nK=2\n", "S", "K", "1"},
        {"key of another section", "[S]\nA=1\n[T]\nK=2\n", "S", "K", "default"},
        {"key before any section", "K=1\n[S]\nA=1\n", "S", "K", "default"},
        {"commented key", "[S]\n;K=1\n", "S", "K", "default"},
        {"line without '='", "[S]\nK\n", "S", "K", "default"},
        {"missing section", "[S]\nK=1\n", "T", "K", "default"},
        {"empty value is a value", "[S]\nK=\n", "S", "K", ""},
        {"byte order mark", "\xEF\xBB\xBF[S]\r\nK=1\r\n", "S", "K", "1"},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(m_file, c.content);
        EXPECT_EQ(GetPrivateProfileString(c.section, c.key, "default", m_file), c.want);
    }
}

TEST_F(ProfileFileTest, CrlfAndLfFilesReadAlike) {
    const std::string lf = "[A]\nx=1\ny = two \n\n[B]\nz=\"3\"\n";
    std::string crlf;
    for (char c : lf) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    const fs::path lfFile = m_folder / "lf.ini";
    const fs::path crlfFile = m_folder / "crlf.ini";
    WriteBytes(lfFile, lf);
    WriteBytes(crlfFile, crlf);
    for (const auto& [section, key] : {std::pair{"A", "x"}, {"A", "y"}, {"B", "z"}}) {
        SCOPED_TRACE(key);
        const std::string value = GetPrivateProfileString(section, key, "-", lfFile);
        // Without this check, a key found in neither file would give "-" twice and the comparison
        // below would pass.
        EXPECT_NE(value, "-");
        EXPECT_EQ(GetPrivateProfileString(section, key, "-", crlfFile), value);
    }
}

TEST_F(ProfileFileTest, FindsASectionInAFileOfOtherMatter) {
    WriteBytes(m_file,
               "This is not an INI file.\n"
               "Key=9 stands before any section\n"
               "\x01\x02 binary \xFF\n"
               "[Data]\n"
               "Key=5\n"
               "some words without an equals sign\n"
               "]]] [[[ \n"
               "[TYPE]\n"
               "Tag=VALVE-1\n");
    EXPECT_EQ(GetPrivateProfileInt("Data", "Key", -1, m_file), 5);
    // Finding [TYPE] means getting past a line without '=' and one of stray brackets; neither may
    // stop the search.
    EXPECT_EQ(GetPrivateProfileString("TYPE", "Tag", "", m_file), "VALVE-1");
}

TEST_F(ProfileFileTest, MissingFileReadsDefaultsWithoutTrailingBlanks) {
    EXPECT_EQ(GetPrivateProfileString("S", "K", "def  ", m_folder / "none.ini"), "def");
    EXPECT_EQ(GetPrivateProfileInt("S", "K", 10000, m_folder / "none.ini"), 10000);
}

struct BufferCase {
    const char* name;
    const char* value;
    std::uint32_t size;
    std::string want;
};

TEST_F(ProfileFileTest, BufferFormCutsAtSizeMinusOne) {
    const std::vector<BufferCase> cases = {
        {"cut", "abcdef", 4, "abc"},
        {"exact fit", "abcdef", 7, "abcdef"},
        {"room for the zero only", "abcdef", 1, ""},
        {"no UTF-8 character split", "a\xC3\xA9z", 3, "a"},
        {"whole UTF-8 character fits", "a\xC3\xA9z", 4, "a\xC3\xA9"},
    };
    for (const BufferCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(m_file, std::string("[S]\nK=") + c.value + "\n");
        // The vector is one byte longer than the size passed on: with size 4 the function may use
        // indexes 0 to 3, and the '#' at index 4 must survive.
        std::vector<char> buffer(c.size + 1, '#');
        const std::uint32_t copied =
            GetPrivateProfileString("S", "K", "", buffer.data(), c.size, m_file);
        // The count leaves out the closing zero. With "a\xC3\xA9z" and size 3 there is room for
        // two bytes, but the second would be half a character, so "a" is copied and the count is
        // 1.
        EXPECT_EQ(copied, c.want.size());
        EXPECT_EQ(std::string(buffer.data()), c.want);
        EXPECT_EQ(buffer[c.size], '#') << "wrote past the buffer";
    }
    // The file still holds the last case's key, so the zero counts below come from the unusable
    // buffers, not from a missing value.
    char untouched = '#';
    EXPECT_EQ(GetPrivateProfileString("S", "K", "", &untouched, 0, m_file), 0u);
    EXPECT_EQ(untouched, '#');
    EXPECT_EQ(GetPrivateProfileString("S", "K", "", nullptr, 10, m_file), 0u);
}

TEST_F(ProfileFileTest, NullValueDeletesTheKeyAndNullKeyTheSection) {
    WriteBytes(m_file, "; head\n[A]\nx=1\ny=2\n; a's note\n[B]\nz=3\n[a]\nx=4\n");
    ASSERT_TRUE(WritePrivateProfileString("A", "X", nullptr, m_file));
    EXPECT_EQ(ReadBytes(m_file), "; head\n[A]\ny=2\n; a's note\n[B]\nz=3\n[a]\nx=4\n");

    ASSERT_TRUE(WritePrivateProfileString("a", nullptr, nullptr, m_file));
    // A section's comment lines go with it, so "a's note" disappears, while "; head" stands before
    // the first header and stays.
    EXPECT_EQ(ReadBytes(m_file), "; head\n[B]\nz=3\n") << "every section of the name goes";
    EXPECT_EQ(GetPrivateProfileString("A", "x", "gone", m_file), "gone");
}

TEST_F(ProfileFileTest, DeletingWhatIsNotThereSucceedsWithoutWriting) {
    WriteBytes(m_file, "[A]\nx=1\n");
    EXPECT_TRUE(WritePrivateProfileString("A", "nope", nullptr, m_file));
    EXPECT_TRUE(WritePrivateProfileString("Z", nullptr, nullptr, m_file));
    EXPECT_EQ(ReadBytes(m_file), "[A]\nx=1\n");
    EXPECT_TRUE(WritePrivateProfileString("A", "x", nullptr, m_folder / "none.ini"));
    EXPECT_FALSE(fs::exists(m_folder / "none.ini"));
}

// Several of these texts would read back as something else. Key "x=y" with value "1" would become
// key "x" with value "y=1", "[x]" would look like a header, and a line break in a value could open
// a new section. The section " " counts as empty.
TEST_F(ProfileFileTest, RefusesWritesThatWouldBreakTheFile) {
    WriteBytes(m_file, "[A]\nx=1\n");
    struct Bad {
        const char* name;
        const char* section;
        const char* key;
        const char* value;
    };
    const std::vector<Bad> cases = {
        {"null section", nullptr, "x", "1"},
        {"empty section", " ", "x", "1"},
        {"section with ']'", "A]B", "x", "1"},
        {"section with line break", "A\nB", "x", "1"},
        {"empty key", "A", "", "1"},
        {"key with '='", "A", "x=y", "1"},
        {"key like a section", "A", "[x]", "1"},
        {"key like a comment", "A", ";x", "1"},
        {"value with line break", "A", "x", "1\n[Evil]"},
        {"value with carriage return", "A", "x", "1\r"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(WritePrivateProfileString(c.section, c.key, c.value, m_file));
        EXPECT_EQ(ReadBytes(m_file), "[A]\nx=1\n");
    }
}

TEST_F(ProfileFileTest, WritesLeaveNoTemporaryFileAndKeepPermissions) {
    WriteBytes(m_file, "[A]\nx=1\n");
    // 0600 is narrower than what a new file usually gets, so a write that swapped in a fresh file
    // without carrying over the mode would show.
    ASSERT_EQ(::chmod(m_file.c_str(), 0600), 0);
    ASSERT_TRUE(WritePrivateProfileString("A", "x", "2", m_file));
    ASSERT_TRUE(WritePrivateProfileString("B", "y", "3", m_file));
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"Test.ini"});
    struct stat info {};
    ASSERT_EQ(::stat(m_file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST_F(ProfileFileTest, WritingThroughASymbolicLinkChangesItsTarget) {
    const fs::path target = m_folder / "real.ini";
    WriteBytes(target, "[A]\nx=1\n");
    fs::create_symlink(target, m_file);
    // A write that put a new file at the link's path would destroy the link and leave real.ini
    // with x=1.
    ASSERT_TRUE(WritePrivateProfileString("A", "x", "2", m_file));
    EXPECT_TRUE(fs::is_symlink(m_file));
    EXPECT_EQ(ReadBytes(target), "[A]\nx=2\n");
}

TEST_F(ProfileFileTest, FailsWhenTheFileCannotBeReadOrWritten) {
    fs::create_directory(m_file);  // a folder where the file should be
    // A read hides the failure behind the default, so the write's result is what tells the caller
    // about it.
    EXPECT_FALSE(WritePrivateProfileString("A", "x", "1", m_file));
    EXPECT_EQ(GetPrivateProfileString("A", "x", "d", m_file), "d");
    EXPECT_FALSE(WritePrivateProfileString("A", "x", "1", m_folder / "no-folder" / "x.ini"));
}

// Adding a key depends on what the file already holds. If two threads started from the same old
// text, the later write would drop the other's key. They also race to create the file.
TEST_F(ProfileFileTest, WritersOfOneFileInThisProcessLoseNoKey) {
    constexpr int kThreads = 4;
    constexpr int kKeysEach = 25;
    {
        // The jthread destructors join at the end of the inner block, so the 4 * 25 = 100 writes
        // are done before the first read.
        std::vector<std::jthread> writers;
        for (int t = 0; t < kThreads; ++t) {
            writers.emplace_back([this, t] {
                for (int k = 0; k < kKeysEach; ++k) {
                    const std::string key = "K" + std::to_string(t) + "_" + std::to_string(k);
                    EXPECT_TRUE(WritePrivateProfileString("S", key.c_str(), "1", m_file));
                }
            });
        }
    }
    for (int t = 0; t < kThreads; ++t) {
        for (int k = 0; k < kKeysEach; ++k) {
            const std::string key = "K" + std::to_string(t) + "_" + std::to_string(k);
            EXPECT_EQ(GetPrivateProfileInt("S", key, 0, m_file), 1) << key;
        }
    }
}

TEST_F(ProfileFileTest, BareFileNameLivesInTheWindowsFolder) {
    const char* previous = std::getenv("ORLENT_COMMON_APPDATA");
    // Copied because a later setenv may invalidate the pointer from getenv; afterwards `previous`
    // just tells whether the variable was set.
    const std::string saved = previous ? previous : "";
    ASSERT_EQ(::setenv("ORLENT_COMMON_APPDATA", m_folder.c_str(), 1), 0);

    EXPECT_EQ(kv::platform::ProfileFilePath("KVSettings.ini"),
              m_folder / "Windows" / "KVSettings.ini");
    EXPECT_EQ(kv::platform::ProfileFilePath(m_file), m_file);
    // The "Windows" folder does not exist yet, so this succeeds only if it gets created on the
    // way. The results are checked once the variable is restored.
    const bool written = WritePrivateProfileString("HART", "STO", "9000", "KVSettings.ini");
    const int read = GetPrivateProfileInt("HART", "STO", 0, "KVSettings.ini");

    if (previous) {
        ::setenv("ORLENT_COMMON_APPDATA", saved.c_str(), 1);
    } else {
        ::unsetenv("ORLENT_COMMON_APPDATA");
    }
    EXPECT_TRUE(written);
    EXPECT_EQ(read, 9000);
    EXPECT_EQ(ReadBytes(m_folder / "Windows" / "KVSettings.ini"), "[HART]\nSTO=9000\n");
}

TEST_F(ProfileFileTest, ByteOrderMarkStaysWhenWriting) {
    WriteBytes(m_file, "\xEF\xBB\xBF[S]\r\nK=1\r\n");
    // If the mark were taken as part of the first line, [S] would not match and a second [S] would
    // be appended.
    ASSERT_TRUE(WritePrivateProfileString("S", "K", "2", m_file));
    EXPECT_EQ(ReadBytes(m_file), "\xEF\xBB\xBF[S]\r\nK=2\r\n");
}

}  // namespace

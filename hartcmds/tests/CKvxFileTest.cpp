/*
 * Checks how a definition file or its scrambled container is found, opened and loaded into a
 * CHartCmdMap. A container is four check bytes followed by the masked XML text, made here either
 * by ScrambleDefinition in memory or by WriteKvxFile from a file on disk. Most tests write such
 * files through DefinitionFiles, hand the path to CKvxFile or CHartCmdXmlLoader, and then look at
 * the maps, the thrown CKvXmlException and the captured log. The corruption test depends on text
 * inside the shared definition, so the two must be changed together.
 */
#include "kv/hartcmds/commands/CKvxFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "DefinitionFiles.h"
#include "KvxWriter.h"
#include "LibraryLog.h"
#include "kv/hartcmds/commands/CHartCannedCmdMap.h"
#include "kv/hartcmds/commands/CHartCmdMap.h"
#include "kv/hartcmds/commands/CHartCmdXmlLoader.h"
#include "kv/hartcmds/support/CKvXmlException.h"
#include "kv/hartcmds/variables/CHartVariableMap.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"

namespace kvx_file_test {

using kv::hartcmds::test::DefinitionFiles;
using kv::hartcmds::test::LibraryLog;
using Names = std::vector<std::string>;

// ChangedContainersAreRefusedAsCorrupt searches this text for "Primary variable" and "<Variables>"
// to pick the bytes it damages, so both strings must stay in it.
const std::string kDefinition = DefinitionFiles::Hart(R"(
    <Variables>
      <Variable Name="PV" DataType="H_FLOAT" Description="Primary variable" Units="mA"/>
      <Variable Name="Mode" DataType="H_UCHAR"><EnumValues _0="Auto" _1="Manual"/></Variable>
    </Variables>
    <Commands>
      <Command Name="Read PV" CmdNum="1" CmdFlags="HC_READ_COMMAND" AllowedModes="HC_ALLOWED_MODE_ALL">
        <ResponseParams><Param>PV</Param><Param>Mode</Param></ResponseParams></Command>
    </Commands>
    <CannedCommands><Command Name="ReadPV" CmdNum="1"/></CannedCommands>)");

std::string WriteBytes(const DefinitionFiles& files, const std::string& name,
                       const std::vector<std::uint8_t>& bytes) {
    // Building the string from a range keeps zero bytes, which the check value of a container
    // usually holds.
    return files.Write(name, std::string(bytes.begin(), bytes.end()));
}

// Returns the error of a failed load, or nullopt when the load succeeds. The map belongs to the
// caller, who can still inspect what a refused file left in it. Other exception types pass through
// and fail the test.
std::optional<CKvXmlException> LoadError(CHartCmdMap& map, const std::string& path) {
    try {
        CHartCmdXmlLoader loader(&map);
        loader.LoadXmlFile(path);
    } catch (const CKvXmlException& error) {
        return error;
    }
    return std::nullopt;
}

// What a load put into the maps, as text.
std::string Summary(CHartCmdMap& map) {
    std::string text;
    Names names;
    map.GetVariableMap()->GetSortListAllVarNames(names);
    for (const std::string& name : names) {
        CKvHartVariable* variable = map.GetVariableMap()->FindVariableByName(name.c_str(), true);
        // The PV variable of kDefinition gives "PV:4:Primary variable:mA;", where 4 is the number
        // of its H_FLOAT type.
        text += name + ":" + std::to_string(variable->GetHartType()) + ":" +
                variable->GetDescription() + ":" + variable->GetUnitsStrDoc() + ";";
    }
    for (const std::string& cmd : map.GetListOfCmds()) {
        text += cmd + ";";
    }
    for (const std::string& canned : map.GetCannedCmdMap()->GetListOfCmds()) {
        text += canned + ";";
    }
    return text;
}

// No file is created, so the type has to come from the path text alone. The comparison is
// case-sensitive, and a ".kvx" on a directory does not count for the file inside it.
TEST(CKvxFileTest, TypeFollowsTheExactExtension) {
    struct Case {
        const char* path;
        int type;
    };
    const std::vector<Case> cases = {
        {"dev.xml", CKvxFile::kPlainXml},         {"dev.kvx", CKvxFile::kScrambled},
        {"dev.KVX", CKvxFile::kNotSupported},     {"dev.Kvx", CKvxFile::kNotSupported},
        {"dev.XML", CKvxFile::kNotSupported},     {"dev", CKvxFile::kNotSupported},
        {"dir.kvx/dev", CKvxFile::kNotSupported}, {"a/b/dev.kvx", CKvxFile::kScrambled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CKvxFile file(c.path);
        EXPECT_EQ(file.GetFileType(), c.type);
    }
}

TEST(CKvxFileTest, MissingFileIsLoggedNotThrown) {
    LibraryLog log;
    DefinitionFiles files;
    const std::string path = files.Path("absent.kvx");
    CKvxFile file(path);
    EXPECT_TRUE(file.GetFoundNames().empty());
    // The folder is still reported when nothing matched.
    EXPECT_EQ(file.GetFolder(), files.Folder().string());
    EXPECT_TRUE(log.HasLine("WARN: ", "Could not find file " + path));
    std::ifstream stream;
    EXPECT_FALSE(file.OpenNext(stream).has_value());
}

// The one-letter contents are no valid containers, which shows that OpenNext hands over the raw
// bytes without decoding or checking them. The returned name carries the .xml extension although
// the stream reads the .kvx file. One stream serves both calls without being closed in between.
TEST(CKvxFileTest, WildcardOpensTheMatchesInOrderWithTheirXmlNames) {
    DefinitionFiles files;
    const std::string first = files.Write("dev_a.kvx", "A");
    const std::string second = files.Write("dev_b.kvx", "B");
    CKvxFile file(files.Path("dev_*.kvx"));
    EXPECT_EQ(file.GetFoundNames(), (Names{first, second}));
    std::ifstream stream;
    EXPECT_EQ(file.OpenNext(stream), files.Path("dev_a.xml"));
    EXPECT_EQ(stream.get(), 'A');
    EXPECT_EQ(file.OpenNext(stream), files.Path("dev_b.xml"));
    EXPECT_EQ(stream.get(), 'B');
    EXPECT_FALSE(file.OpenNext(stream).has_value());
}

// In a shell-style pattern "[1]" would match just "1" and a backslash would escape the next
// character. Here both must be taken literally, so each path finds the file of exactly that name.
TEST(CKvxFileTest, OnlyStarAndQuestionMarkAreWildcards) {
    DefinitionFiles files;
    const std::string bracketed = files.Write("dev[1].kvx", "A");
    const std::string escaped = files.Write("dev\\2.kvx", "B");
    EXPECT_EQ(CKvxFile(bracketed).GetFoundNames(), (Names{bracketed}));
    EXPECT_EQ(CKvxFile(escaped).GetFoundNames(), (Names{escaped}));
    // The question mark stands for the single backslash in the name.
    EXPECT_EQ(CKvxFile(files.Path("dev?2.kvx")).GetFoundNames(), (Names{escaped}));
}

TEST(CKvxFileTest, ContainerLoadsToTheSameMapsAsItsXml) {
    DefinitionFiles files;
    const std::string xml = files.Write("dev.xml", kDefinition);
    std::string error;
    ASSERT_TRUE(kv::hartcmds::WriteKvxFile(xml, files.Path("dev.kvx"), error)) << error;

    CHartCmdMap plain;
    CHartCmdXmlLoader plainLoader(&plain);
    plainLoader.LoadXmlFile(xml);
    CHartCmdMap scrambled;
    CHartCmdXmlLoader scrambledLoader(&scrambled);
    // The list is static and shared by all loaders, so its size is taken after the plain load; any
    // change from here on is due to the container.
    const std::size_t listBefore = CHartCmdXmlLoader::GetIncludeList()->size();
    scrambledLoader.LoadXmlFile(files.Path("dev.kvx"));
    EXPECT_TRUE(scrambledLoader.IsScrambled());
    EXPECT_EQ(scrambledLoader.GetTitle(), "T");
    // Containers are not entered in the include list.
    EXPECT_EQ(CHartCmdXmlLoader::GetIncludeList()->size(), listBefore);
    EXPECT_EQ(Summary(scrambled), Summary(plain));
    // Guards the comparison above, which two empty summaries would also pass.
    EXPECT_NE(Summary(plain).find("PV:4:Primary variable:mA;"), std::string::npos);
}

TEST(CKvxFileTest, ContainerHoldsCheckValueAndMaskedBytes) {
    const std::vector<std::uint8_t> container = kv::hartcmds::ScrambleDefinition("<\xFF");
    // Four check bytes plus one byte for each of the two characters.
    ASSERT_EQ(container.size(), 6u);
    // '<' is 60 and 0xFF counts as -1: the sum is 59.
    EXPECT_EQ(container[0], 59);
    EXPECT_EQ(container[1], 0);
    EXPECT_EQ(container[2], 0);
    EXPECT_EQ(container[3], 0);
    // Every byte carries the same mask.
    EXPECT_EQ(container[4] ^ '<', container[5] ^ 0xFF);
    EXPECT_NE(container[4], '<');
    // A negative sum wraps in 32 bits.
    const std::vector<std::uint8_t> negative = kv::hartcmds::ScrambleDefinition("\x80");
    // 0x80 counts as -128, which is 0xFFFFFF80 in 32 bits; the low byte is stored first, so the
    // container starts with 0x80 and its fourth byte is 0xFF.
    EXPECT_EQ(negative[0], 0x80);
    EXPECT_EQ(negative[3], 0xFF);
}

TEST(CKvxFileTest, ChangedContainersAreRefusedAsCorrupt) {
    DefinitionFiles files;
    const std::vector<std::uint8_t> good = kv::hartcmds::ScrambleDefinition(kDefinition);
    // Text position n lies at container offset n + 4, behind the check value.
    const std::size_t inDescription = 4 + kDefinition.find("Primary variable");

    struct Case {
        const char* name;
        std::size_t offset;
        const char* expected;
    };
    // The first two cases leave the XML well-formed, so the check value has to reveal them. The
    // third also breaks the markup, and its different message shows that the parse failure is the
    // one reported.
    const std::vector<Case> cases = {
        {"a byte of a description", inDescription,
         "File %s is corrupt.\nYou may have to reinstall the application"},
        {"the check value alone", 0,
         "File %s is corrupt.\nYou may have to reinstall the application"},
        {"a byte of markup", 4 + kDefinition.find("<Variables>"),
         "File %s is corrupt.  (hresult=80004005\nYou may have to reinstall the application"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LibraryLog log;
        std::vector<std::uint8_t> bytes = good;
        // A letter stays a letter; a "<" becomes something that is no markup.
        bytes[c.offset] = static_cast<std::uint8_t>(bytes[c.offset] ^ 0x01);
        const std::string path = WriteBytes(files, "dev.kvx", bytes);
        CHartCmdMap map;
        const auto error = LoadError(map, path);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->GetErrorCode(), 10101);
        std::string message = c.expected;
        message.replace(message.find("%s"), 2, path);
        EXPECT_EQ(error->GetErrorMessage(), message);
        EXPECT_TRUE(log.HasLine("ERROR: ", message));
        // Holds even where the altered XML still parses: a refused file must leave no variables
        // behind.
        EXPECT_EQ(map.GetVariableMap()->FindVariableByName("PV", false), nullptr);
    }
}

// CKvxFile finds both files for such a pattern, but the loader takes just the first in name order,
// so B must not appear.
TEST(CKvxFileTest, WildcardLoadReadsTheFirstMatchOnly) {
    DefinitionFiles files;
    WriteBytes(files, "dev_a.kvx",
               kv::hartcmds::ScrambleDefinition(DefinitionFiles::Hart(
                   R"(<Variables><Variable Name="A" DataType="H_UCHAR"/></Variables>)")));
    WriteBytes(files, "dev_b.kvx",
               kv::hartcmds::ScrambleDefinition(DefinitionFiles::Hart(
                   R"(<Variables><Variable Name="B" DataType="H_UCHAR"/></Variables>)")));
    CHartCmdMap map;
    CHartCmdXmlLoader loader(&map);
    loader.LoadXmlFile(files.Path("dev_*.kvx"));
    EXPECT_NE(map.GetVariableMap()->FindVariableByName("A", false), nullptr);
    EXPECT_EQ(map.GetVariableMap()->FindVariableByName("B", false), nullptr);
}

TEST(CKvxFileTest, MissingContainerWarnsThenFails) {
    LibraryLog log;
    DefinitionFiles files;
    const std::string path = files.Path("absent.kvx");
    CHartCmdMap map;
    const auto error = LoadError(map, path);
    ASSERT_TRUE(error.has_value());
    // Corrupt containers carry the same code, so only the message tells the two failures apart.
    EXPECT_EQ(error->GetErrorCode(), 10101);
    EXPECT_EQ(error->GetErrorMessage(), "Could not find file " + path);
    EXPECT_TRUE(log.HasLine("WARN: ", "Could not find file " + path));
}

TEST(CKvxFileTest, IncludeInAContainerLoadsTheIncludedContainer) {
    DefinitionFiles files;
    // Only the scrambled form of the included file exists.
    WriteBytes(files, "common.kvx", kv::hartcmds::ScrambleDefinition(kDefinition));
    // The include names common.xml, yet the load has to end up at common.kvx beside the including
    // container.
    const std::string top =
        DefinitionFiles::Hart("<Include><FileName>common.xml</FileName></Include>");
    const std::string path = WriteBytes(files, "dev.kvx", kv::hartcmds::ScrambleDefinition(top));
    CHartCmdMap map;
    CHartCmdXmlLoader loader(&map);
    loader.LoadXmlFile(path);
    EXPECT_NE(map.GetVariableMap()->FindVariableByName("PV", false), nullptr);
}

TEST(CKvxFileTest, WriterRefusesWhatIsNoDefinition) {
    DefinitionFiles files;
    struct Case {
        const char* name;
        const char* text;
        const char* errorPart;
    };
    // The first text closes HART while Variables is still open; the second is well-formed and
    // fails only on its root element.
    const std::vector<Case> cases = {
        {"broken", "<HART><Variables></HART>", "not well-formed"},
        {"other root", "<DEVICE/>", "root element is not HART"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string input = files.Write(std::string(c.name) + ".xml", c.text);
        const std::string output = files.Path(std::string(c.name) + ".kvx");
        std::string error;
        EXPECT_FALSE(kv::hartcmds::WriteKvxFile(input, output, error));
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
        // A refused input must not leave an output file. Each case has its own file name, so one
        // case cannot affect the check of another.
        EXPECT_FALSE(std::filesystem::exists(output));
    }
    std::string error;
    EXPECT_FALSE(kv::hartcmds::WriteKvxFile(files.Path("none.xml"), files.Path("none.kvx"), error));
    EXPECT_NE(error.find("cannot read"), std::string::npos);
}

}  // namespace kvx_file_test

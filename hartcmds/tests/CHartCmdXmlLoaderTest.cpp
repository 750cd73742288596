/*
 * Writes small XML definition files, loads them into a CHartCmdMap and checks what the map then
 * holds or how the load failed. Load runs one CHartCmdXmlLoader over a path, and LoadError turns
 * its CKvXmlException into a value whose code, message and file name can be compared. Clones,
 * calculated variables and updates are queued by a load, so tests of these run
 * ResolveLoadedDefinitions or a single pass before they look. The nesting count, include list,
 * last error and duplicate switches are static in the loader and outlive a map, so tests set them
 * or compare with an earlier value.
 */
#include "kv/hartcmds/commands/CHartCmdXmlLoader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "DefinitionFiles.h"
#include "LibraryLog.h"
#include "kv/hartcmds/commands/CHartCannedCmdMap.h"
#include "kv/hartcmds/commands/CHartCmdInfo.h"
#include "kv/hartcmds/commands/CHartCmdMap.h"
#include "kv/hartcmds/commands/CKvxFile.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartcmds/support/CKvWlqException.h"
#include "kv/hartcmds/support/CKvXmlException.h"
#include "kv/hartcmds/variables/CHartAsciiChecker.h"
#include "kv/hartcmds/variables/CHartNoCompressAsciiChecker.h"
#include "kv/hartcmds/variables/CHartRangeChecker.h"
#include "kv/hartcmds/variables/CHartVariableMap.h"
#include "kv/hartcmds/variables/CKvBitArrayVariable.h"
#include "kv/hartcmds/variables/CKvHartBitVariable.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/hartcmds/variables/CKvHartVariableCalc.h"
#include "kv/hartcmds/variables/CKvHartVariableEnum.h"
#include "kv/hartcmds/variables/CMultiRangeChecker.h"
#include "kv/hartcmds/variables/HartTypes.h"
#include "kv/platform/KvComError.h"
#include "kv/platform/Paths.h"

namespace hart_cmd_xml_loader_test {

using kv::hartcmds::test::DefinitionFiles;
using kv::hartcmds::test::LibraryLog;
using Names = std::vector<std::string>;

// A canned command keeps its texts in its own Texts type; copying them one by one makes them
// comparable with a Names list.
Names TextsOf(HartCannedCmdInfo_t::Texts texts) {
    return Names(texts.begin(), texts.end());
}

// The loader lives for this one call. Its constructor raises the static nesting count and its
// destructor lowers it, so the count is back where it was even when the load throws.
void Load(CHartCmdMap& map, const std::string& path) {
    CHartCmdXmlLoader loader(&map);
    loader.LoadXmlFile(path);
}

// The load's CKvXmlException, or nullopt when the load succeeds.
std::optional<CKvXmlException> LoadError(CHartCmdMap& map, const std::string& path) {
    // Exceptions of other types pass through, which is why tests that expect a CKvHartException
    // from a flag text or a CKvWlqException from a folder call Load themselves.
    try {
        Load(map, path);
    } catch (const CKvXmlException& error) {
        return error;
    }
    return std::nullopt;
}

// With false as the second argument a missing name gives null instead of an exception, so tests
// can also assert that a variable is absent. A caller that reads through the result needs the
// variable to exist.
CKvHartVariable* Var(CHartCmdMap& map, const char* name) {
    return map.GetVariableMap()->FindVariableByName(name, false);
}

// Counts matches that do not overlap, since the search goes on behind the match just found. The
// part must not be empty: an empty text is found again at the same place and the loop would not
// end.
std::size_t CountOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos;
         at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

// A minimal section that leaves a trace in the map: whether a file was read shows in whether PV
// can be found.
const std::string kOneVariable =
    R"(<Variables><Variable Name="PV" DataType="H_FLOAT"/></Variables>)";

TEST(CHartCmdXmlLoaderTest, ExtensionsOtherThanLowerCaseXmlAndKvxAreRefused) {
    DefinitionFiles files;
    // The content is a valid definition in each case, so the ending alone causes the refusal. The
    // comparison respects case: "dev.XML" fails although "dev.xml" is accepted elsewhere.
    for (const char* name : {"dev.XML", "dev.Xml", "dev.KVX", "dev.txt", "dev"}) {
        SCOPED_TRACE(name);
        const std::string path = files.Write(name, DefinitionFiles::Hart(kOneVariable));
        CHartCmdMap map;
        const auto error = LoadError(map, path);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->GetErrorCode(), 10101);
        EXPECT_EQ(error->GetErrorMessage(), "Extension not supported for " + path);
        // The refusal comes before anything is added, so the map stays as it was.
        EXPECT_EQ(Var(map, "PV"), nullptr);
    }
}

TEST(CHartCmdXmlLoaderTest, MissingFileWarnsThenFailsToLoad) {
    LibraryLog log;
    DefinitionFiles files;
    const std::string path = files.Path("absent.xml");
    CHartCmdMap map;
    const auto error = LoadError(map, path);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->GetErrorCode(), 10101);
    EXPECT_EQ(error->GetErrorMessage(), "Could not load " + path);
    // That the file is not there is just a warning; the load is still tried, and its failure is
    // the error that reaches the caller.
    EXPECT_TRUE(log.HasLine("WARN: ", "Could not find file " + path));
    EXPECT_TRUE(log.HasLine("ERROR: ", "Could not load " + path));
    // An error before the first file's sections names no file.
    EXPECT_EQ(error->GetFileName(), "");
}

TEST(CHartCmdXmlLoaderTest, AFolderNamedLikeADefinitionFileIsNotLoaded) {
    DefinitionFiles files;
    const std::string path = files.Path("folder.xml");
    // The folder has an accepted ending and its path exists, so neither the ending nor the look
    // for the file can refuse it. It fails where the document is loaded, with the same message as
    // an absent file.
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
    CHartCmdMap map;
    const auto error = LoadError(map, path);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->GetErrorCode(), 10101);
    EXPECT_EQ(error->GetErrorMessage(), "Could not load " + path);
}

TEST(CHartCmdXmlLoaderTest, RootMustBeHart) {
    DefinitionFiles files;
    const std::string path = files.Write("dev.xml", "<DEVICE><Variables/></DEVICE>");
    CHartCmdMap map;
    const auto error = LoadError(map, path);
    ASSERT_TRUE(error.has_value());
    // The document is well formed and contains a known section, but under another root. That has
    // its own code, apart from the 10101 of a file that cannot be loaded.
    EXPECT_EQ(error->GetErrorCode(), 10102);
    EXPECT_EQ(error->GetErrorMessage(), "Could not find the root node, 'HART'");
}

TEST(CHartCmdXmlLoaderTest, EmptyHartLoadsNothingAndKeepsTitleAndVersion) {
    DefinitionFiles files;
    // A Variable counts inside a Variables section. Here it stands in an unknown element, which is
    // passed over together with its children and without an error.
    const std::string path = files.Write(
        "dev.xml",
        DefinitionFiles::Hart(
            "<!-- a comment --><Unknown><Variable Name=\"X\" DataType=\"H_UCHAR\"/></Unknown>"));
    CHartCmdMap map;
    CHartCmdXmlLoader loader(&map);
    loader.LoadXmlFile(path);
    // The body above holds neither value, so both come from the HART element that
    // DefinitionFiles::Hart puts around it.
    EXPECT_EQ(loader.GetTitle(), "T");
    EXPECT_EQ(loader.GetVersion(), "1");
    EXPECT_FALSE(loader.IsScrambled());
    EXPECT_EQ(Var(map, "X"), nullptr);
}

TEST(CHartCmdXmlLoaderTest, LoadLogsBeginEndIncludeAndCommandLines) {
    LibraryLog log;
    DefinitionFiles files;
    files.Write("common.xml", DefinitionFiles::Hart(kOneVariable));
    const std::string path = files.Write("dev.xml", DefinitionFiles::Hart(R"(
        <Include><FileName>common.xml</FileName></Include>
        <Commands>
          <Command Name="Read PV" CmdNum="1" CmdFlags="HC_READ_COMMAND" AllowedModes="HC_ALLOWED_MODE_ALL">
            <ResponseParams><Param>PV</Param></ResponseParams>
          </Command>
        </Commands>)"));
    CHartCmdMap map;
    Load(map, path);
    const std::string included = files.Path("common.xml");
    EXPECT_TRUE(log.HasLine("INFO3: ", "Begin Loading File " + path));
    // This line carries the name as the document writes it, while the begin and end lines carry
    // the full path made from it.
    EXPECT_TRUE(log.HasLine("INFO3: ", "Load Include file common.xml"));
    EXPECT_TRUE(log.HasLine("INFO3: ", "Begin Loading File " + included));
    EXPECT_TRUE(log.HasLine("INFO3: ", "End Loading File " + included));
    EXPECT_TRUE(log.HasLine("INFO: ", "Loading cmd 1: Read PV"));
    EXPECT_TRUE(log.HasLine("INFO: ", "Params = PV"));
    EXPECT_TRUE(log.HasLine("INFO3: ", "End Loading File " + path));
    const std::string text = log.Text();
    // The include has to be worked off first, so that PV exists by the time the command that names
    // it is read. A missing text would give npos, the largest position, so a lost include line
    // fails the check as well.
    EXPECT_LT(text.find("Begin Processing Includes"), text.find("Begin Processing Cmds"));
    ASSERT_NE(map.FindHartCmdInfoFor(1, false), nullptr);
    EXPECT_NE(Var(map, "PV"), nullptr);
}

TEST(CHartCmdXmlLoaderTest, SelfIncludeIsRefusedAtTheEleventhBegin) {
    LibraryLog log;
    DefinitionFiles files;
    const std::string path = files.Write(
        "loop.xml", DefinitionFiles::Hart("<Include><FileName>loop.xml</FileName></Include>"));
    // The count is static, so the test compares with its value now and makes no claim about what
    // it starts from.
    const int before = CHartCmdXmlLoader::GetNestedCount();
    CHartCmdMap map;
    const auto error = LoadError(map, path);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->GetErrorCode(), 10103);
    EXPECT_EQ(error->GetErrorMessage(),
              "Including file " + path + " would exceed the nested limit");
    // The file that asked for one include too many is named. Here it has the same path as the
    // refused one.
    EXPECT_EQ(error->GetFileName(), path);
    const std::string text = log.Text();
    // The three counts add up over the eleven levels: the last one begins and is refused, one
    // level logs the exception, and the other nine log their end while the exception passes
    // through them.
    EXPECT_EQ(CountOf(text, "Begin Loading File " + path), 11u);
    EXPECT_EQ(CountOf(text, "Exception Loading File " + path), 1u);
    EXPECT_EQ(CountOf(text, "End Loading File " + path), 9u);
    // The refusal itself is not logged as an error.
    EXPECT_EQ(CountOf(text, "ERROR: Including file"), 0u);
    // All the loaders made on the way down are gone again, so a refused load does not eat into the
    // depth that later loads may use.
    EXPECT_EQ(CHartCmdXmlLoader::GetNestedCount(), before);
}

TEST(CHartCmdXmlLoaderTest, NineLevelsOfIncludesLoad) {
    DefinitionFiles files;
    // f1 includes f2 and so on up to f10, which makes ten files open at once. That is the deepest
    // chain that loads, as the eleventh begin is refused. PV stands in f10 alone, so finding it
    // proves that the whole chain was read.
    for (int level = 1; level <= 9; ++level) {
        files.Write("f" + std::to_string(level) + ".xml",
                    DefinitionFiles::Hart("<Include><FileName>f" + std::to_string(level + 1) +
                                          ".xml</FileName></Include>"));
    }
    files.Write("f10.xml", DefinitionFiles::Hart(kOneVariable));
    CHartCmdMap map;
    Load(map, files.Path("f1.xml"));
    EXPECT_NE(Var(map, "PV"), nullptr);
}

TEST(CHartCmdXmlLoaderTest, IncludeListHoldsFullPathsOfPlainFiles) {
    DefinitionFiles files;
    files.Write("sub/inner.xml", DefinitionFiles::Hart(kOneVariable));
    const std::string path = files.Write(
        "dev.xml", DefinitionFiles::Hart("<Include><FileName>sub/inner.xml</FileName></Include>"));
    // The list belongs to the loader class and keeps growing over loads, so positions are counted
    // from its present size.
    std::vector<std::string>* list = CHartCmdXmlLoader::GetIncludeList();
    const std::size_t before = list->size();
    CHartCmdMap map;
    Load(map, path);
    // One load entered two files in the order in which they were begun: first the file itself,
    // then its include with its folder written out in full.
    ASSERT_EQ(list->size(), before + 2);
    EXPECT_EQ((*list)[before], path);
    EXPECT_EQ((*list)[before + 1], files.Path("sub") + "/inner.xml");

    // A bare name is taken from the current folder; it is entered before it is opened.
    const std::string bare = "kvdefs_no_such_definition.xml";
    CHartCmdMap other;
    EXPECT_TRUE(LoadError(other, bare).has_value());
    ASSERT_EQ(list->size(), before + 3);
    EXPECT_EQ(list->back(), std::filesystem::current_path().string() + "/" + bare);
}

TEST(CHartCmdXmlLoaderTest, IncludeResolvesAgainstTheIncludingFileWithoutChangingFolder) {
    LibraryLog log;
    DefinitionFiles files;
    files.Write("a/b/leaf.xml", DefinitionFiles::Hart(kOneVariable));
    files.Write("a/mid.xml",
                DefinitionFiles::Hart("<Include><FileName>b/leaf.xml</FileName></Include>"));
    const std::string path = files.Write(
        "top.xml", DefinitionFiles::Hart("<Include><FileName>a/mid.xml</FileName></Include>"));
    // The current folder belongs to the whole process, so a load that changed it would move the
    // relative paths of other code too.
    const auto cwd = std::filesystem::current_path();
    CHartCmdMap map;
    Load(map, path);
    EXPECT_NE(Var(map, "PV"), nullptr);
    EXPECT_EQ(std::filesystem::current_path(), cwd);
    // The include path follows the file being read, one folder deeper for each of the two
    // includes.
    EXPECT_TRUE(log.HasLine("INFO3: ", "Include Path now " + files.Path("a")));
    EXPECT_TRUE(log.HasLine("INFO3: ", "Include Path now " + files.Path("a") + "/b"));
}

TEST(CHartCmdXmlLoaderTest, IncludeFolderThatDoesNotExistFailsWithTheSystemText) {
    DefinitionFiles files;
    const std::string path = files.Write(
        "top.xml", DefinitionFiles::Hart("<Include><FileName>nowhere/x.xml</FileName></Include>"));
    CHartCmdMap map;
    // This failure is a CKvWlqException, which LoadError does not catch, so the test catches it
    // here.
    try {
        Load(map, path);
        FAIL() << "the load succeeded";
    } catch (const CKvWlqException& error) {
        EXPECT_EQ(error.GetErrorCode(), 10201);
        // The folder of an include is checked before the file in it. A missing folder therefore
        // gives 10201 with the system's own text for the cause on a second line, while a missing
        // file in an existing folder gives 10101.
        EXPECT_EQ(error.GetErrorMessage(), "Could not change current directory to " +
                                               files.Path("nowhere") +
                                               ":\nNo such file or directory");
    }
}

TEST(CHartCmdXmlLoaderTest, ErrorInAnIncludedFileNamesThatFile) {
    LibraryLog log;
    DefinitionFiles files;
    // The variable lacks its DataType, so the included file opens without trouble and fails while
    // its sections are read.
    const std::string inner = files.Write(
        "inner.xml", DefinitionFiles::Hart(R"(<Variables><Variable Name="V"/></Variables>)"));
    const std::string path = files.Write(
        "top.xml", DefinitionFiles::Hart("<Include><FileName>inner.xml</FileName></Include>"));
    CHartCmdMap map;
    const auto error = LoadError(map, path);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->GetErrorCode(), 10104);
    EXPECT_EQ(error->GetErrorMessage(), "Could not find DataType attribute, for V");
    // The caller asked for top.xml, but the error names the file whose content is at fault.
    EXPECT_EQ(error->GetFileName(), inner);
    EXPECT_TRUE(log.HasLine("ERROR: ", "Exception Loading File " + inner));
    // The including file logs its end although the load failed, so an end line does not tell that
    // a file was loaded with success.
    EXPECT_TRUE(log.HasLine("INFO3: ", "End Loading File " + path));
}

TEST(CHartCmdXmlLoaderTest, IncludedFileThatCannotBeOpenedNamesTheIncludingFile) {
    DefinitionFiles files;
    const std::string path = files.Write(
        "top.xml", DefinitionFiles::Hart("<Include><FileName>absent.xml</FileName></Include>"));
    CHartCmdMap map;
    const auto error = LoadError(map, path);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->GetErrorMessage(), "Could not load " + files.Path("absent.xml"));
    // The included file failed before its own sections began, so the name in the error is still
    // that of the file whose section asked for it. At the top level there is no such file and the
    // name stays empty.
    EXPECT_EQ(error->GetFileName(), path);
}

// One setting of the loader's two static switches, and what a second definition of the same
// variable must lead to under it.
struct DuplicateCase {
    const char* name;
    // Makes a second definition of a name an error; without it the new definition replaces the old
    // one.
    bool dupExcept;
    // Lets a load pass over an element in error and go on with the next. Alone it changes nothing
    // for duplicates, since replacing one is no error.
    bool ignore;
    bool fails;
    const char* expectedUnits;  // of the surviving "PV"
    // Whether the skipped error is logged with the file's path. When the error is thrown instead,
    // this line is not written.
    bool errorLine;
};

TEST(CHartCmdXmlLoaderTest, DuplicateSwitches) {
    const std::vector<DuplicateCase> cases = {
        {"replace by default", false, false, false, "second", false},
        {"duplicate is an error", true, false, true, "first", false},
        {"duplicate error skipped", true, true, false, "first", true},
        {"ignore alone still replaces", false, true, false, "second", false},
    };
    for (const DuplicateCase& c : cases) {
        SCOPED_TRACE(c.name);
        LibraryLog log;
        DefinitionFiles files;
        // The two definitions of PV differ in their units, which later tell which one survived.
        // After stands behind them to show whether the load went on.
        const std::string path = files.Write("dev.xml", DefinitionFiles::Hart(R"(<Variables>
            <Variable Name="PV" DataType="H_FLOAT" Units="first"/>
            <Variable Name="PV" DataType="H_FLOAT" Units="second"/>
            <Variable Name="After" DataType="H_UCHAR"/></Variables>)"));
        // Both switches keep their values from one load to the next, so each case sets both;
        // otherwise it would run with the setting of the case before it.
        CHartCmdXmlLoader::SetDupVarNameExcept(c.dupExcept);
        CHartCmdXmlLoader::SetIgnoreErrors(c.ignore);
        CHartCmdMap map;
        const auto error = LoadError(map, path);
        EXPECT_EQ(error.has_value(), c.fails);
        if (error.has_value()) {
            EXPECT_EQ(error->GetErrorCode(), 10108);
            // The exception ended the load at the second PV, so nothing behind it was read, while
            // the first PV stays in the map.
            EXPECT_EQ(Var(map, "After"), nullptr);
        } else {
            EXPECT_NE(Var(map, "After"), nullptr);
        }
        ASSERT_NE(Var(map, "PV"), nullptr);
        EXPECT_STREQ(Var(map, "PV")->GetUnitsStrDoc(), c.expectedUnits);
        EXPECT_EQ(log.HasLine("ERROR: ", "Error detected in file " + path), c.errorLine);
        // The error is recorded whether it is thrown or skipped. In the other cases no error
        // arises, and the value could be one left by an earlier load, so it is not looked at.
        if (c.dupExcept) {
            EXPECT_EQ(CHartCmdXmlLoader::GetLastError(), 10108);
        }
    }
}

TEST(CHartCmdXmlLoaderTest, RedefinedCommandIsSkippedUnderTheIgnoreSwitch) {
    LibraryLog log;
    DefinitionFiles files;
    // Command 5 comes twice and command 6 follows, so one file shows both which definition is kept
    // and whether the load goes on.
    const std::string path = files.Write("dev.xml", DefinitionFiles::Hart(R"(<Variables>
        <Variable Name="A" DataType="H_UCHAR"/></Variables><Commands>
        <Command Name="First" CmdNum="5" CmdFlags="HC_READ_COMMAND" AllowedModes="HC_ALLOWED_MODE_ALL"/>
        <Command Name="Second" CmdNum="5" CmdFlags="HC_READ_COMMAND" AllowedModes="HC_ALLOWED_MODE_ALL"/>
        <Command Name="Third" CmdNum="6" CmdFlags="HC_READ_COMMAND" AllowedModes="HC_ALLOWED_MODE_ALL"/>
        </Commands>)"));
    CHartCmdXmlLoader::SetDupVarNameExcept(true);
    CHartCmdXmlLoader::SetIgnoreErrors(true);
    CHartCmdMap map;
    Load(map, path);
    EXPECT_EQ(map.FindHartCmdInfoFor(5, true)->m_cmdName, "First");
    EXPECT_NE(map.FindHartCmdInfoFor(6, false), nullptr);
    // A repeated command has its own code, next to 10108 for a repeated variable. Since the error
    // was skipped, this is how a caller can still learn of it.
    EXPECT_EQ(CHartCmdXmlLoader::GetLastError(), 10109);
    EXPECT_TRUE(log.HasLine("ERROR: ", "Error detected in file " + path));
}

// Attribute text put into the Variable element, and the settings the variable must come out with.
struct AttributeCase {
    const char* attributes;
    std::int32_t maxCount;
    bool rangeCheck;
    std::int32_t minCountReq;
};

TEST(CHartCmdXmlLoaderTest, VariableAttributeDefaults) {
    // MaxSize is 1 unless given, and MinSizeReq follows MaxSize: MaxSize 4 alone requires 4
    // values, with MinSizeReq 2 it requires 2. An empty MaxSize or EnRangeCheck counts as not
    // given. Range checking is on by default, and both "0" and "off" turn it off.
    const std::vector<AttributeCase> cases = {
        {"", 1, true, 1},
        {R"(MaxSize="")", 1, true, 1},
        {R"(MaxSize="4")", 4, true, 4},
        {R"(MaxSize="4" MinSizeReq="2")", 4, true, 2},
        {R"(MaxSize="4" MinSizeReq="4")", 4, true, 4},
        {R"(EnRangeCheck="")", 1, true, 1},
        {R"(EnRangeCheck="1")", 1, true, 1},
        {R"(EnRangeCheck="0")", 1, false, 1},
        {R"(EnRangeCheck="off")", 1, false, 1},
    };
    for (const AttributeCase& c : cases) {
        SCOPED_TRACE(c.attributes);
        DefinitionFiles files;
        const std::string path = files.Write(
            "dev.xml", DefinitionFiles::Hart(std::string("<Variables><Variable Name=\"V\" ") +
                                             "DataType=\"H_UINT\" " + c.attributes +
                                             "><Range Model=\"Standard\"/></Variable>"
                                             "</Variables>"));
        CHartCmdMap map;
        Load(map, path);
        CKvHartVariable* variable = Var(map, "V");
        ASSERT_NE(variable, nullptr);
        EXPECT_EQ(variable->MaxCount(), c.maxCount);
        EXPECT_EQ(variable->IsRangeCheckEnabled(), c.rangeCheck);
        EXPECT_EQ(variable->GetMinCountReq(), c.minCountReq);
        EXPECT_EQ(variable->GetHartType(), H_UINT);
    }
}

TEST(CHartCmdXmlLoaderTest, VariableTextsSwitchesAndDefault) {
    DefinitionFiles files;
    const std::string path = files.Write("dev.xml", DefinitionFiles::Hart(R"(<Variables>
        <Variable Name="V" DataType="H_UINT" Default="513" DisplayName="Value" Description="A value"
                  Units="mA" LittleEndian="1" BitNum="3" NumBits="2"/>
        <Variable Name="Text" DataType="H_ASCII,8" NoCompressAscii="1"/>
        <Variable Name="Empty" DataType="H_UCHAR" MaxSize="0"/></Variables>)"));
    CHartCmdMap map;
    Load(map, path);
    CKvHartVariable* variable = Var(map, "V");
    ASSERT_NE(variable, nullptr);
    // The default is given as text in the document and comes back as the same text after it has
    // passed through the 16-bit value.
    EXPECT_EQ(variable->AsString(nullptr), "513");
    EXPECT_STREQ(variable->GetDisplayName(), "Value");
    EXPECT_STREQ(variable->GetDescription(), "A value");
    EXPECT_STREQ(variable->GetUnitsStrDoc(), "mA");
    EXPECT_TRUE(variable->IsLittleEndian());
    EXPECT_EQ(variable->GetBitNumber(), 3u);
    EXPECT_EQ(variable->GetNumberOfBits(), 2u);
    EXPECT_TRUE(Var(map, "Text")->IsNotCompressAscii());
    EXPECT_FALSE(variable->IsNotCompressAscii());
    // A MaxSize of zero is a real size and is kept, unlike an empty MaxSize, which falls back to
    // 1.
    EXPECT_EQ(Var(map, "Empty")->MaxCount(), 0);
}

// One reader loads a whole section: a variable with every attribute and a checker, then bare
// ones, which must come out as if read alone.
TEST(CHartCmdXmlLoaderTest, NothingOfAVariableCarriesOverToTheNext) {
    DefinitionFiles files;
    // The order is what makes the test work: Bare follows Full and BareText follows Text, so a
    // setting left in the reader would turn up in the plain variable of the same type.
    const std::string path = files.Write("dev.xml", DefinitionFiles::Hart(R"(<Variables>
        <Variable Name="Full" DataType="H_UINT" Default="513" DisplayName="Full value"
                  Description="Every attribute" Units="mA" Printf="%04u" LittleEndian="1"
                  BitNum="3" NumBits="2" EnRangeCheck="0" MaxSize="1">
          <Range Model="Standard" MinValue="0" MaxValue="100"/></Variable>
        <Variable Name="Bare" DataType="H_UINT"/>
        <Variable Name="Text" DataType="H_ASCII,8" NoCompressAscii="1"><Range Model="Ascii"/></Variable>
        <Variable Name="BareText" DataType="H_ASCII,8"/></Variables>)"));
    CHartCmdMap map;
    Load(map, path);
    CKvHartVariable* full = Var(map, "Full");
    ASSERT_NE(full, nullptr);
    EXPECT_NE(full->GetRangeChecker(), nullptr);
    // Switching the check off leaves the checker in place: the variable has one and does not use
    // it.
    EXPECT_FALSE(full->IsRangeCheckEnabled());
    EXPECT_EQ(full->GetAsStringFormat(), "%04u");
    CKvHartVariable* bare = Var(map, "Bare");
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->GetRangeChecker(), nullptr);
    EXPECT_EQ(bare->AsString(nullptr), "");
    // Without a DisplayName the variable's own name is shown, so the display text is not empty,
    // unlike the description and the units.
    EXPECT_STREQ(bare->GetDisplayName(), "Bare");
    EXPECT_STREQ(bare->GetDescription(), "");
    EXPECT_STREQ(bare->GetUnitsStrDoc(), "");
    // The format of a plain variable is not laid down here; it just must not be the one given to
    // Full.
    EXPECT_NE(bare->GetAsStringFormat(), "%04u");
    EXPECT_FALSE(bare->IsLittleEndian());
    EXPECT_EQ(bare->GetBitNumber(), 0u);
    EXPECT_EQ(bare->GetNumberOfBits(), 0u);
    // Full had a default value and this one has none, so it must count as not yet given a value.
    EXPECT_FALSE(bare->IsInitialized());
    EXPECT_TRUE(Var(map, "Text")->IsNotCompressAscii());
    EXPECT_FALSE(Var(map, "BareText")->IsNotCompressAscii());
    EXPECT_EQ(Var(map, "BareText")->GetRangeChecker(), nullptr);
}

// A parameter's text is the element's text without surrounding white space, whether it comes
// as one run, as CDATA or in pieces.
TEST(CHartCmdXmlLoaderTest, ParameterTextsAreTrimmedWhateverTheirPieces) {
    DefinitionFiles files;
    // PV has blanks on both sides, SV comes as CDATA with a blank in front, a comment cuts TV into
    // "T" and "V ", and QV stands between line breaks. Joining the pieces first and trimming
    // afterwards gives the plain names.
    const std::string path = files.Write("dev.xml", DefinitionFiles::Hart(R"(<Variables>
        <Variable Name="PV" DataType="H_FLOAT"/><Variable Name="SV" DataType="H_FLOAT"/>
        <Variable Name="TV" DataType="H_FLOAT"/><Variable Name="QV" DataType="H_FLOAT"/></Variables>
        <Commands><Command Name="Read" CmdNum="9" CmdFlags="HC_READ_COMMAND" AllowedModes="HC_ALLOWED_MODE_ALL"><ResponseParams>
          <Param>  PV </Param><Param><![CDATA[ SV]]></Param><Param>T<!-- a note -->V </Param>
          <Param>
            QV
          </Param></ResponseParams></Command></Commands>)"));
    CHartCmdMap map;
    Load(map, path);
    Names names;
    map.GetRspVariableNamesFor(9, names);
    EXPECT_EQ(names, (Names{"PV", "SV", "TV", "QV"}));
}

TEST(CHartCmdXmlLoaderTest, VariableRequiresAKnownDataType) {
    struct Case {
        const char* element;
        int code;
        const char* message;
    };
    // A missing attribute is 10104 and a value that is not known is 10105. When Name itself is
    // missing there is no name to report, so that message ends after "for ".
    const std::vector<Case> cases = {
        {R"(<Variable Name="V1"/>)", 10104, "Could not find DataType attribute, for V1"},
        {R"(<Variable Name="V2" DataType="H_NOPE"/>)", 10105,
         "Invalid DataType, H_NOPE for variable named V2"},
        {R"(<Variable DataType="H_UCHAR"/>)", 10104, "Could not find Name attribute, for "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        LibraryLog log;
        DefinitionFiles files;
        const std::string path = files.Write(
            "dev.xml",
            DefinitionFiles::Hart(std::string("<Variables>") + c.element + "</Variables>"));
        CHartCmdMap map;
        const auto error = LoadError(map, path);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->GetErrorCode(), c.code);
        EXPECT_EQ(error->GetErrorMessage(), c.message);
        EXPECT_TRUE(log.HasLine("ERROR: ", c.message));
    }
}

TEST(CHartCmdXmlLoaderTest, EnumValuesGiveFirmwareAndDisplayNames) {
    DefinitionFiles files;
    // The number behind the underscore is the value. A bar splits the text into firmware name and
    // display name, so 4 is CLS to the firmware and Closed on display; without a bar, OPEN serves
    // as both.
    const std::string path = files.Write("dev.xml", DefinitionFiles::Hart(R"(<Variables>
        <Variable Name="Valve" DataType="H_UCHAR"><EnumValues _3="OPEN" _4="CLS|Closed"/></Variable>
        </Variables>)"));
    CHartCmdMap map;
    Load(map, path);
    auto* valve = dynamic_cast<CKvHartVariableEnum*>(Var(map, "Valve"));
    ASSERT_NE(valve, nullptr);
    Names names;
    Names values;
    valve->GetEnumValueList(names, values);
    EXPECT_EQ(names, (Names{"OPEN", "Closed"}));
    EXPECT_EQ(values, (Names{"3", "4"}));
    names.clear();
    values.clear();
    valve->GetFirmEnumValueList(names, values);
    // The firmware list is sorted by name, so CLS with value 4 comes before OPEN with value 3. The
    // display list above is not sorted by name, and a caller must not pair the two lists by
    // position.
    EXPECT_EQ(names, (Names{"CLS", "OPEN"}));
    EXPECT_EQ(values, (Names{"4", "3"}));
    // The last display name is the value; the variable still counts as not read.
    EXPECT_EQ(valve->Value(std::uint8_t{}), 4);
    EXPECT_FALSE(valve->IsInitialized());
}

TEST(CHartCmdXmlLoaderTest, LastRangeOrMultiRangeChildWins) {
    DefinitionFiles files;
    // Multi and Single hold the same two kinds of child in opposite order, so the winner depends
    // on the position and not on the kind.
    const std::string path = files.Write("dev.xml", DefinitionFiles::Hart(R"(<Variables>
        <Variable Name="Multi" DataType="H_FLOAT">
          <Range Model="Standard" MinValue="0" MaxValue="1"/>
          <MultiRange RangeStr="0 to 1 or 5 to 6"><Range Model="Standard" MinValue="0" MaxValue="1"/>
            <Range Model="Standard" MinValue="5" MaxValue="6"/></MultiRange></Variable>
        <Variable Name="Single" DataType="H_FLOAT">
          <MultiRange><Range Model="Standard" MinValue="0" MaxValue="1"/></MultiRange>
          <Range Model="Standard" MinValue="0" MaxValue="100"/></Variable>
        <Variable Name="Text" DataType="H_ASCII,8" NoCompressAscii="1"><Range Model="Ascii"/></Variable>
        <Variable Name="Packed" DataType="H_ASCII,8"><Range Model="Ascii"/></Variable>
        </Variables>)"));
    CHartCmdMap map;
    Load(map, path);
    auto* multi = dynamic_cast<CMultiRangeChecker*>(Var(map, "Multi")->GetRangeChecker());
    ASSERT_NE(multi, nullptr);
    EXPECT_EQ(multi->GetRangeCheckerCount(), 2u);
    EXPECT_EQ(multi->GetRangeStr(), "0 to 1 or 5 to 6");
    // 5.5 lies in the second range and 3 in the gap between 1 and 5. With the Range child that
    // came first, 0 to 1, the value 5.5 would be refused.
    EXPECT_FALSE(Var(map, "Multi")->IsValueOutOfRange("5.5"));
    EXPECT_TRUE(Var(map, "Multi")->IsValueOutOfRange("3"));
    EXPECT_NE(dynamic_cast<CHartRangeChecker*>(Var(map, "Single")->GetRangeChecker()), nullptr);
    // 50 fits the later range of 0 to 100, while the MultiRange before it ended at 1.
    EXPECT_FALSE(Var(map, "Single")->IsValueOutOfRange("50"));
    // The same model name gives two checkers: NoCompressAscii on the variable decides which one is
    // made, so that attribute has to be known by the time the child is read.
    EXPECT_NE(dynamic_cast<CHartNoCompressAsciiChecker*>(Var(map, "Text")->GetRangeChecker()),
              nullptr);
    EXPECT_NE(dynamic_cast<CHartAsciiChecker*>(Var(map, "Packed")->GetRangeChecker()), nullptr);
}

TEST(CHartCmdXmlLoaderTest, UnknownCheckerModelFails) {
    DefinitionFiles files;
    const std::string path = files.Write("dev.xml", DefinitionFiles::Hart(R"(<Variables>
        <Variable Name="V" DataType="H_FLOAT"><Range Model="Fancy"/></Variable></Variables>)"));
    CHartCmdMap map;
    const auto error = LoadError(map, path);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->GetErrorCode(), 10105);
    EXPECT_EQ(error->GetErrorMessage(), "Unknown Checker model named Fancy");
    // The variable is added after its children have been read, so a failing child leaves no
    // half-made variable in the map.
    EXPECT_EQ(Var(map, "V"), nullptr);
}

TEST(CHartCmdXmlLoaderTest, BitVariableDefaultsToOneByteAndNeedsABitNumber) {
    DefinitionFiles files;
    const std::string good = files.Write("good.xml", DefinitionFiles::Hart(R"(<BitVariables>
        <BitVariable Name="Alarm" BitNum="5" AlarmLevel="2" FaultCategory="3" DisplayName="Alarm bit">
          <EnumValues _0="Off" _1="On"/></BitVariable></BitVariables>)"));
    CHartCmdMap map;
    Load(map, good);
    auto* alarm = dynamic_cast<CKvHartBitVariable*>(Var(map, "Alarm"));
    ASSERT_NE(alarm, nullptr);
    // The element gives no DataType; a bit variable falls back to one unsigned byte, where an
    // ordinary variable would fail.
    EXPECT_EQ(alarm->GetHartType(), H_UCHAR);
    EXPECT_EQ(alarm->GetBitNumber(), 5u);
    EXPECT_EQ(alarm->GetAlarmLevel(), 2);
    EXPECT_EQ(alarm->GetFaultCategory(), 3);
    EXPECT_STREQ(alarm->GetDisplayName(), "Alarm bit");
    EXPECT_EQ(alarm->GetNumberOfEnums(), 2u);

    const std::string bad = files.Write(
        "bad.xml",
        DefinitionFiles::Hart(R"(<BitVariables><BitVariable Name="NoBit"/></BitVariables>)"));
    // A second map keeps the failing load apart from what the good one added.
    CHartCmdMap other;
    const auto error = LoadError(other, bad);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->GetErrorCode(), 10104);
    // The bit number has no default, so leaving it out is an error of the same kind as a variable
    // without DataType.
    EXPECT_EQ(error->GetErrorMessage(), "Could not find BitNum attribute, for NoBit");
}

TEST(CHartCmdXmlLoaderTest, SectionsLoadInDocumentOrderAndRepeat) {
    DefinitionFiles files;
    // Pair names B, which is defined in a later section. Reading does not look members up, so the
    // order of sections may be like this.
    const std::string path = files.Write("dev.xml", DefinitionFiles::Hart(R"(
        <Variables><Variable Name="A" DataType="H_UCHAR"/></Variables>
        <Structs><Struct Name="Pair"><Param>A</Param><Param>B</Param></Struct></Structs>
        <Variables><Variable Name="B" DataType="H_UCHAR"/></Variables>
        <Commands><Command Name="Read" CmdNum="9" CmdFlags="HC_READ_COMMAND" AllowedModes="HC_ALLOWED_MODE_ALL">
          <ResponseParams><Struct>Pair</Struct></ResponseParams></Command></Commands>
        <Variables><Variable Name="C" DataType="H_UCHAR"/></Variables>)"));
    CHartCmdMap map;
    Load(map, path);
    // This step turns the Struct in the command into its members; it has to come after the load,
    // once both A and B exist.
    map.ResolveLoadedDefinitions(false, false);
    Names names;
    map.GetRspVariableNamesFor(9, names);
    EXPECT_EQ(names, (Names{"A", "B"}));
    EXPECT_NE(Var(map, "C"), nullptr);
    // A and B take one byte each, so the response is at most 2 bytes long.
    EXPECT_EQ(map.FindHartCmdInfoFor(9, true)->GetRspMaxPacketLength(), 2);
}

TEST(CHartCmdXmlLoaderTest, EmptyStructMemberFails) {
    DefinitionFiles files;
    // The text of the second Param is a single blank. Texts are trimmed, so it counts as empty and
    // is refused, and the message names the struct because there is no variable name to show.
    const std::string path = files.Write(
        "dev.xml",
        DefinitionFiles::Hart(
            R"(<Structs><Struct Name="S"><Param>A</Param><Param> </Param></Struct></Structs>)"));
    CHartCmdMap map;
    const auto error = LoadError(map, path);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->GetErrorCode(), 10106);
    EXPECT_EQ(error->GetErrorMessage(), "Missing variable name for struct named S");
}

TEST(CHartCmdXmlLoaderTest, CommandReadingErrors) {
    struct Case {
        const char* name;
        const char* commands;
        int code;
        const char* message;
    };
    // An empty element in a parameter list fails whatever it is called, and the message takes over
    // its element name. A sub-command-only entry adds to a command defined elsewhere, so a name or
    // a description of its own is refused with 10107, whether it is written as its own element or
    // as an attribute of Command.
    const std::vector<Case> cases = {
        {"no flags", R"(<Command Name="Read" CmdNum="3" AllowedModes="HC_ALLOWED_MODE_ALL"/>)",
         10104, "Could not find CmdFlags attribute, for Read"},
        {"empty Param",
         R"(<Command Name="Read" CmdNum="3" CmdFlags="HC_READ_COMMAND" AllowedModes="HC_ALLOWED_MODE_ALL">
            <RequestParams><Param></Param></RequestParams></Command>)",
         10106, "Missing value for Param in cmd 3: Read"},
        {"empty element of another name",
         R"(<Command Name="Read" CmdNum="3" CmdFlags="HC_READ_COMMAND" AllowedModes="HC_ALLOWED_MODE_ALL">
            <ResponseParams><Other/></ResponseParams></Command>)",
         10106, "Missing value for Other in cmd 3: Read"},
        {"sub-command only with a description",
         R"(<SubCmdOnly CmdNum="3" Description="too much"/>)", 10107,
         "Definition for sub cmd has too much top level definition"},
        {"sub-command only by attribute with a name",
         R"(<Command SubCmdOnly="1" Name="Named" CmdNum="3"/>)", 10107,
         "Definition for sub cmd has too much top level definition"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DefinitionFiles files;
        const std::string path = files.Write(
            "dev.xml",
            DefinitionFiles::Hart(std::string("<Commands>") + c.commands + "</Commands>"));
        CHartCmdMap map;
        const auto error = LoadError(map, path);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->GetErrorCode(), c.code);
        EXPECT_EQ(error->GetErrorMessage(), c.message);
        // A command is added once it has been read whole, so an error inside it leaves its number
        // free.
        EXPECT_EQ(map.FindHartCmdInfoFor(3, false), nullptr);
    }
}

// A command's flag and mode texts and the bits they stand for.
struct FlagTexts {
    const char* flags;
    const char* modes;
    std::uint32_t flagBits;
    std::uint32_t modeBits;
};

// The flag texts are read where the document holds them: written plainly, with blanks around
// their tokens (which the token parser reads) or with a token of the other kind.
TEST(CHartCmdXmlLoaderTest, CommandFlagTextsAreReadAsTheirTokens) {
    // The case extends FlagTexts as an aggregate, so a row lists the four inherited fields first
    // and the message last.
    struct Case : FlagTexts {
        const char* message;  // the CKvHartException 10019 a text raises, or null
    };
    // Plus and bar both join tokens and may be mixed in one text, and the result is the bits put
    // together. Flags and modes have separate token sets: a mode token among the flags is refused,
    // and the other way round.
    const Case cases[] = {
        {"HC_WRITE_COMMAND+HC_CONFIG_CHANGED|HC_FACTORY_COMMAND", "HC_ALLOWED_MODE_NORMAL",
         HC_WRITE_COMMAND | HC_CONFIG_CHANGED | HC_FACTORY_COMMAND, HC_ALLOWED_MODE_NORMAL,
         nullptr},
        {" HC_READ_COMMAND | HC_NOTIN_LOWCOST ", "HC_ALLOWED_MODE_FS + HC_ALLOWED_MODE_OOS",
         HC_READ_COMMAND | HC_NOTIN_LOWCOST, HC_ALLOWED_MODE_FS | HC_ALLOWED_MODE_OOS, nullptr},
        {"HC_READ_COMMAND|HC_ALLOWED_MODE_FS", "HC_ALLOWED_MODE_ALL", 0, 0,
         "Unrecognized command flag, HC_ALLOWED_MODE_FS found in "
         "<HC_READ_COMMAND|HC_ALLOWED_MODE_FS>"},
        {"HC_READ_COMMAND", "HC_ALLOWED_MODE_MAN|HC_READ_COMMAND", 0, 0,
         "Unrecognized mode allowed flag, HC_READ_COMMAND found in "
         "<HC_ALLOWED_MODE_MAN|HC_READ_COMMAND>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        DefinitionFiles files;
        const std::string path = files.Write(
            "dev.xml",
            DefinitionFiles::Hart(std::string(R"(<Commands><Command Name="Write" )") +
                                  R"(CmdNum="7" CmdFlags=")" + c.flags + R"(" AllowedModes=")" +
                                  c.modes + R"("/></Commands>)"));
        CHartCmdMap map;
        // A bad token raises a CKvHartException, not the CKvXmlException that LoadError catches,
        // so this branch does its own catching.
        if (c.message != nullptr) {
            try {
                Load(map, path);
                ADD_FAILURE() << "no exception";
            } catch (const CKvHartException& error) {
                EXPECT_EQ(error.GetErrorCode(), 10019);
                EXPECT_EQ(error.GetErrorMessage(), c.message);
            }
            EXPECT_EQ(map.FindHartCmdInfoFor(7, false), nullptr);
            continue;
        }
        Load(map, path);
        const HartCmdInfo_t* command = map.FindHartCmdInfoFor(7, false);
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(command->m_cmdFlags, c.flagBits);
        EXPECT_EQ(command->m_allowedModes, c.modeBits);
    }
}

// Most commands of a definition repeat a few flag texts: each command still gets the bits of
// its own texts, in any order and among more distinct texts than a load keeps read, and a text
// of an unknown token raises each time it is met.
TEST(CHartCmdXmlLoaderTest, EachCommandGetsTheBitsOfItsOwnFlagTexts) {
    // The last row has the flag text of the first with a blank behind it: another text with the
    // same bits, but next to other modes. Mixing up the two rows would therefore show in the
    // modes.
    const FlagTexts texts[] = {
        {"HC_READ_COMMAND", "HC_ALLOWED_MODE_ALL", HC_READ_COMMAND, HC_ALLOWED_MODE_ALL},
        {"HC_WRITE_COMMAND|HC_CONFIG_CHANGED", "HC_ALLOWED_MODE_MAN",
         HC_WRITE_COMMAND | HC_CONFIG_CHANGED, HC_ALLOWED_MODE_MAN},
        {"HC_COMMAND_COMMAND", "HC_ALLOWED_MODE_FS", HC_COMMAND_COMMAND, HC_ALLOWED_MODE_FS},
        {"HC_READ_COMMAND|HC_NOTIN_LOWCOST", "HC_ALLOWED_MODE_OOS",
         HC_READ_COMMAND | HC_NOTIN_LOWCOST, HC_ALLOWED_MODE_OOS},
        {"HC_FACTORY_COMMAND", "HC_ALLOWED_MODE_NORMAL", HC_FACTORY_COMMAND,
         HC_ALLOWED_MODE_NORMAL},
        {"HC_READ_COMMAND ", "HC_ALLOWED_MODE_FS+HC_ALLOWED_MODE_MAN", HC_READ_COMMAND,
         HC_ALLOWED_MODE_FS | HC_ALLOWED_MODE_MAN},
    };
    // Which texts the commands carry, one after the other: new ones, repeats, and ones met
    // again after several others.
    const int order[] = {0, 1, 2, 3, 4, 5, 0, 2, 4, 1, 3, 5, 5, 5, 0, 0, 1, 2, 3, 4};
    std::string commands = "<Commands>";
    // Command i carries the texts of row order[i]. Command 7, for instance, gets row 2 and must
    // come out as HC_COMMAND_COMMAND.
    for (std::size_t i = 0; i < std::size(order); ++i) {
        const FlagTexts& t = texts[order[i]];
        commands += R"(<Command Name="C)" + std::to_string(i) + R"(" CmdNum=")" +
                    std::to_string(i) + R"(" CmdFlags=")" + t.flags + R"(" AllowedModes=")" +
                    t.modes + R"("/>)";
    }
    commands += "</Commands>";
    DefinitionFiles files;
    const std::string path = files.Write("dev.xml", DefinitionFiles::Hart(commands));
    // The second load starts with a new map and has to give the same bits, so the result must not
    // depend on what the first load read.
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load);
        CHartCmdMap map;
        Load(map, path);
        for (std::size_t i = 0; i < std::size(order); ++i) {
            SCOPED_TRACE(i);
            const HartCmdInfo_t* command = map.FindHartCmdInfoFor(static_cast<int>(i), false);
            ASSERT_NE(command, nullptr);
            EXPECT_EQ(command->m_cmdFlags, texts[order[i]].flagBits);
            EXPECT_EQ(command->m_allowedModes, texts[order[i]].modeBits);
        }
    }

    // HC_READ is the beginning of a known token but not a token itself, so tokens have to match in
    // full and not just in part.
    const std::string unknown = files.Write(
        "unknown.xml",
        DefinitionFiles::Hart(
            R"(<Commands><Command Name="Bad" CmdNum="3" CmdFlags="HC_READ_COMMAND|HC_READ" )"
            R"(AllowedModes="HC_ALLOWED_MODE_ALL"/></Commands>)"));
    // A text that failed must not be remembered as read: the second load has to fail with the same
    // message and not pass with leftover bits.
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load);
        CHartCmdMap map;
        try {
            Load(map, unknown);
            ADD_FAILURE() << "no exception";
        } catch (const CKvHartException& error) {
            EXPECT_EQ(error.GetErrorCode(), 10019);
            EXPECT_EQ(error.GetErrorMessage(),
                      "Unrecognized command flag, HC_READ found in <HC_READ_COMMAND|HC_READ>");
        }
    }
}

// A window may look variables up while a load adds them: the loader holds the variable map's
// lock over a section of variables, and what a reader finds meanwhile is a whole variable.
TEST(CHartCmdXmlLoaderTest, VariablesAreLookedUpWhileASectionOfThemIsAdded) {
    constexpr int kVariables = 400;
    std::string body = "<Variables>";
    // Enough variables that the load takes a while and the reader's rounds can fall into it. The
    // names are numbered so that both threads can form them on their own.
    for (int i = 0; i < kVariables; ++i) {
        body += "<Variable Name=\"Concurrent_variable_" + std::to_string(i) +
                "\" DataType=\"H_UCHAR\"/>";
    }
    body += "</Variables>";
    DefinitionFiles files;
    const std::string path = files.Write("dev.xml", DefinitionFiles::Hart(body));
    CHartCmdMap map;
    CHartVariableMap& variables = *map.GetVariableMap();
    // The library's log writer is made on its first use, which two threads must not share:
    // a look-up on this thread makes it (a program logs before it starts its threads).
    EXPECT_EQ(variables.FindVariableByName("Concurrent_variable_0", false), nullptr);
    std::atomic<bool> loaded{false};
    // Plain counters are enough: just the reader thread writes them, and this thread reads them
    // after the join.
    int wholeFinds = 0;
    int brokenFinds = 0;
    std::thread reader([&] {
        // Until the load has ended, and once more after it.
        for (bool last = false; !last;) {
            // The flag is read before the look-ups. If it is true, the round that follows runs
            // wholly after the load, which gives one last round with the finished map.
            last = loaded.load();
            // Steps of 37 give the indexes 0, 37 and so on up to 370, which is 11 names per round.
            // That matches (400 + 36) / 37, rounded down to 11.
            for (int i = 0; i < kVariables; i += 37) {
                const std::string name = "Concurrent_variable_" + std::to_string(i);
                if (const CKvHartVariable* found =
                        variables.FindVariableByName(name.c_str(), false)) {
                    // A variable seen during the load must already have its own name and a value;
                    // one without them would have been put into the map too early.
                    const bool whole = name == found->Name() && found->GetVarValue() != nullptr;
                    (whole ? wholeFinds : brokenFinds) += 1;
                }
            }
            std::vector<std::string> names;
            variables.GetSortListAllVarNames(names);
            // The sorted list may be short during the load, but more names than the file defines
            // would mean it was read while it was being changed.
            brokenFinds += names.size() > static_cast<std::size_t>(kVariables) ? 1 : 0;
        }
    });
    Load(map, path);
    // Set after the load has returned, so the reader's last round cannot begin before the final
    // variable is in the map.
    loaded = true;
    reader.join();
    EXPECT_EQ(brokenFinds, 0);
    // The last round ran after the load: it found each name it asked for.
    EXPECT_GE(wholeFinds, (kVariables + 36) / 37);
    for (int i = 0; i < kVariables; ++i) {
        const std::string name = "Concurrent_variable_" + std::to_string(i);
        ASSERT_NE(Var(map, name.c_str()), nullptr) << name;
    }
}

TEST(CHartCmdXmlLoaderTest, SubCmdOnlyAddsSubCommandsToTheExistingCommand) {
    DefinitionFiles files;
    const std::string path = files.Write("dev.xml", DefinitionFiles::Hart(R"(
        <Variables><Variable Name="SubCmdNum" DataType="H_UCHAR"/><Variable Name="A" DataType="H_UCHAR"/>
          <Variable Name="B" DataType="H_UINT"/></Variables>
        <Commands>
          <Command Name="Parent" CmdNum="130" CmdFlags="HC_READ_COMMAND" AllowedModes="HC_ALLOWED_MODE_ALL">
            <RequestParams><Param>SubCmdNum</Param></RequestParams>
            <SubCommands><Command Name="First" CmdNum="1" CmdFlags="HC_READ_COMMAND" AllowedModes="HC_ALLOWED_MODE_ALL">
              <ResponseParams><Param>A</Param></ResponseParams></Command></SubCommands>
          </Command>
          <SubCmdOnly CmdNum="130">
            <SubCommands><Command Name="Second" CmdNum="2" CmdFlags="HC_READ_COMMAND" AllowedModes="HC_ALLOWED_MODE_ALL">
              <ResponseParams><Param>B</Param></ResponseParams></Command></SubCommands>
          </SubCmdOnly>
          <Command Name="After" CmdNum="131" CmdFlags="HC_WRITE_COMMAND" AllowedModes="HC_ALLOWED_MODE_ALL"/>
        </Commands>)"));
    CHartCmdMap map;
    Load(map, path);
    map.ResolveLoadedDefinitions(false, false);
    HartCmdInfo_t* parent = map.FindHartCmdInfoFor(130, true);
    // The sub-command-only element carries no name and no flags of its own and leaves those of the
    // command alone: it just puts sub-command 2 beside sub-command 1.
    EXPECT_EQ(parent->m_cmdName, "Parent");
    ASSERT_TRUE(parent->HasSubCmds());
    EXPECT_EQ(parent->GetSubCmdMap()->GetParentCmdNum(), 130);
    EXPECT_EQ(map.FindHartCmdInfoFor(130, 1, true)->m_cmdName, "First");
    EXPECT_EQ(map.FindHartCmdInfoFor(130, 2, true)->m_cmdName, "Second");
    Names names;
    // The response of sub-command 2 is asked for through the parent's number, which shows that the
    // added part is reached like one from the original definition.
    map.GetRspVariableNamesFor(130, 2, names);
    EXPECT_EQ(names, (Names{"B"}));
    // An ordinary command after a sub-command-only element is an ordinary command.
    EXPECT_EQ(map.FindHartCmdInfoFor(131, true)->m_cmdFlags, HC_WRITE_COMMAND);
    // Reading sub-commands takes part in the nesting count, so it has to be back at zero when the
    // load is over.
    EXPECT_EQ(CHartCmdXmlLoader::GetNestedCount(), 0);
}

TEST(CHartCmdXmlLoaderTest, StructArrayMakesOrReplacesItsStructVariable) {
    DefinitionFiles files;
    const std::string path = files.Write("dev.xml", DefinitionFiles::Hart(R"(
        <Variables><Variable Name="X" DataType="H_UCHAR"/></Variables>
        <Structs><Struct Name="Rows"><Param>X</Param></Struct></Structs>
        <Commands><Command Name="Table" CmdNum="140" CmdFlags="HC_READ_COMMAND" AllowedModes="HC_ALLOWED_MODE_ALL">
          <ResponseParams><StructArray MaxSize="4" MinSize="1">Rows</StructArray></ResponseParams>
        </Command></Commands>)"));
    CHartCmdMap map;
    Load(map, path);
    // Struct by itself gives a list of member names; naming it in a StructArray makes a variable
    // called Rows that can repeat those members.
    auto* rows = dynamic_cast<CKvHartStructVariable*>(Var(map, "Rows"));
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->GetMaxStructArraySize(), 4);
    EXPECT_EQ(rows->GetMinCount(kResponseSide), 1);
    // The count varies on the side where the StructArray stands: from 1 to 4 rows in the response.
    // The request side does not use it and stays as it was.
    EXPECT_TRUE(rows->IsVariableCount(kResponseSide));
    EXPECT_FALSE(rows->IsVariableCount(kRequestSide));
}

TEST(CHartCmdXmlLoaderTest, StructArrayKeepsAnUnresolvedVariableAndReplacesAResolvedOne) {
    DefinitionFiles files;
    // Both commands use Rows with different sizes, 4 and then 8, in a single load and before any
    // structs are resolved.
    const std::string first = files.Write("first.xml", DefinitionFiles::Hart(R"(
        <Variables><Variable Name="X" DataType="H_UCHAR"/></Variables>
        <Structs><Struct Name="Rows"><Param>X</Param></Struct></Structs>
        <Commands><Command Name="T1" CmdNum="140" CmdFlags="HC_READ_COMMAND" AllowedModes="HC_ALLOWED_MODE_ALL">
          <ResponseParams><StructArray MaxSize="4">Rows</StructArray></ResponseParams></Command>
        <Command Name="T2" CmdNum="141" CmdFlags="HC_READ_COMMAND" AllowedModes="HC_ALLOWED_MODE_ALL">
          <ResponseParams><StructArray MaxSize="8">Rows</StructArray></ResponseParams></Command>
        </Commands>)"));
    const std::string second = files.Write("second.xml", DefinitionFiles::Hart(R"(
        <Commands><Command Name="T3" CmdNum="142" CmdFlags="HC_READ_COMMAND" AllowedModes="HC_ALLOWED_MODE_ALL">
          <ResponseParams><StructArray MaxSize="2">Rows</StructArray></ResponseParams></Command>
        </Commands>)"));
    CHartCmdMap map;
    Load(map, first);
    auto* rows = dynamic_cast<CKvHartStructVariable*>(Var(map, "Rows"));
    ASSERT_NE(rows, nullptr);
    // The second command found the first one's variable, not yet resolved, and kept it.
    EXPECT_EQ(rows->GetMaxStructArraySize(), 4);
    // Resolving is the turning point. Before it a further StructArray keeps the variable that is
    // there, so the 8 had no effect; after it a new one takes its place, so the 2 of the second
    // file counts.
    map.ResolveStructs();
    ASSERT_TRUE(rows->IsAlreadyResolved());
    Load(map, second);
    auto* replaced = dynamic_cast<CKvHartStructVariable*>(Var(map, "Rows"));
    ASSERT_NE(replaced, nullptr);
    // The old variable is compared by its address alone; nothing is read through that pointer
    // after the replacement.
    EXPECT_NE(replaced, rows);
    EXPECT_EQ(replaced->GetMaxStructArraySize(), 2);
}

TEST(CHartCmdXmlLoaderTest, CannedCommandParamValues) {
    DefinitionFiles files;
    // A request parameter may go without a Value, as Tag does, while a response parameter needs
    // one. The parent also has two SubCommand elements, though a canned command holds a single
    // one.
    const std::string good = files.Write("good.xml", DefinitionFiles::Hart(R"(<CannedCommands>
        <Command Name="WriteTag" CmdNum="18">
          <RequestParams><Param>Tag</Param><Param Value="7">Code</Param></RequestParams>
          <ResponseParams><Param Value="TagCopy">Tag</Param></ResponseParams>
          <SubCommand Name="Ignored" CmdNum="1"/>
          <SubCommand Name="Sub" CmdNum="2"><RequestParams><Param>S</Param></RequestParams></SubCommand>
        </Command></CannedCommands>)"));
    CHartCmdMap map;
    Load(map, good);
    HartCannedCmdInfo_t* canned = map.GetCannedCmdMap()->GetCannedCmdNamed("WriteTag");
    ASSERT_NE(canned, nullptr);
    EXPECT_EQ(canned->m_number, 18);
    EXPECT_EQ(TextsOf(canned->m_rqstParamNames), (Names{"Tag", "Code"}));
    // Names and values are parallel lists. A parameter without a Value still gets an empty entry,
    // so that "7" stays at the position of Code.
    EXPECT_EQ(TextsOf(canned->m_rqstValues), (Names{"", "7"}));
    EXPECT_EQ(TextsOf(canned->m_rspParamNames), (Names{"Tag"}));
    EXPECT_EQ(TextsOf(canned->m_rspValues), (Names{"TagCopy"}));
    ASSERT_NE(canned->m_subCmd, nullptr);
    // The later SubCommand has taken the place of the one called Ignored.
    EXPECT_EQ(canned->m_subCmd->m_name, "Sub");
    EXPECT_EQ(canned->m_subCmd->m_number, 2);

    const std::string bad = files.Write("bad.xml", DefinitionFiles::Hart(R"(<CannedCommands>
        <Command Name="ReadPV" CmdNum="1"><ResponseParams><Param>PV</Param></ResponseParams>
        </Command></CannedCommands>)"));
    CHartCmdMap other;
    const auto error = LoadError(other, bad);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->GetErrorCode(), 10104);
    EXPECT_EQ(error->GetErrorMessage(), "Could not find Value attribute, for ReadPV");
    // The canned command failed inside its response list and was not added.
    EXPECT_EQ(other.GetCannedCmdMap()->GetCannedCmdNamed("ReadPV"), nullptr);
}

// One reader reads all elements of a section: nothing of one element may reach the next.
TEST(CHartCmdXmlLoaderTest, EachElementOfASectionIsReadAfresh) {
    DefinitionFiles files;
    // The second command gives its attributes in reverse order and leaves out Description and
    // PaddingRequired, so anything kept from the first would show. The canned commands do the same
    // with a missing Value.
    const std::string path = files.Write("dev.xml", DefinitionFiles::Hart(R"(
        <Commands>
          <Command Name="First" Name="Ignored" CmdNum="10" Description="Writes" PaddingRequired="1"
            CmdFlags="HC_READ_COMMAND|HC_WRITE_COMMAND" AllowedModes="HC_ALLOWED_MODE_FS+HC_ALLOWED_MODE_MAN"/>
          <Command AllowedModes="HC_ALLOWED_MODE_ALL" CmdFlags="HC_READ_COMMAND" CmdNum="11" Name="Second"/>
        </Commands>
        <CannedCommands>
          <Command Name="One" CmdNum="10"><ResponseParams><Param Value="Copy">A</Param></ResponseParams></Command>
          <Command Name="Two" CmdNum="11"><ResponseParams><Param>B</Param></ResponseParams></Command>
        </CannedCommands>)"));
    CHartCmdMap map;
    // The load is meant to fail at the last canned command. What was read before that point stays
    // in the map, so the two commands and One can still be checked afterwards.
    const auto error = LoadError(map, path);

    const HartCmdInfo_t* first = map.FindHartCmdInfoFor(10, false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_cmdName, "First");  // the first of a name given twice
    EXPECT_EQ(first->m_description, "Writes");
    EXPECT_TRUE(first->IsPaddingRequired());
    EXPECT_EQ(first->m_cmdFlags, HC_READ_COMMAND | HC_WRITE_COMMAND);
    EXPECT_EQ(first->m_allowedModes, HC_ALLOWED_MODE_FS | HC_ALLOWED_MODE_MAN);
    const HartCmdInfo_t* second = map.FindHartCmdInfoFor(11, false);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->m_cmdName, "Second");
    // The first command had a description and required padding; the second gives neither and must
    // have the plain defaults.
    EXPECT_EQ(second->m_description, "");
    EXPECT_FALSE(second->IsPaddingRequired());
    EXPECT_EQ(second->m_cmdFlags, HC_READ_COMMAND);
    EXPECT_EQ(second->m_allowedModes, HC_ALLOWED_MODE_ALL);

    // The canned command that lacks a value is named in the error, not the one before it.
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->GetErrorCode(), 10104);
    EXPECT_EQ(error->GetErrorMessage(), "Could not find Value attribute, for Two");
    const HartCannedCmdInfo_t* one = map.GetCannedCmdMap()->GetCannedCmdNamed("One");
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(TextsOf(one->m_rspParamNames), (Names{"A"}));
    EXPECT_EQ(TextsOf(one->m_rspValues), (Names{"Copy"}));
    EXPECT_EQ(map.GetCannedCmdMap()->GetCannedCmdNamed("Two"), nullptr);
}

TEST(CHartCmdXmlLoaderTest, SequencesJoinStepsAndUpdateSequencesExtend) {
    LibraryLog log;
    DefinitionFiles files;
    const std::string path = files.Write("dev.xml", DefinitionFiles::Hart(R"(
        <Sequences><Sequence Name="All"><Steps><Step>A</Step></Steps><Other/><Steps><Step>B</Step></Steps>
        </Sequence></Sequences>
        <UpdateSequences><Sequence Name="All"><Steps><Step>A</Step><Step>C</Step></Steps></Sequence>
        </UpdateSequences>)"));
    CHartCmdMap map;
    Load(map, path);
    HartCannedCmdSequence_t* sequence = map.GetCannedCmdMap()->GetSequenceNamed("All");
    ASSERT_NE(sequence, nullptr);
    // The two Steps blocks are joined across the unknown element to A, B. The update then names A
    // and C: A is already there and is not repeated, so C alone is added. This happens during the
    // load, without a resolving pass.
    EXPECT_EQ(sequence->m_steps, (Names{"A", "B", "C"}));
    EXPECT_TRUE(log.HasLine("INFO: ", "Loading cmd sequence All"));

    const std::string bad = files.Write(
        "bad.xml",
        DefinitionFiles::Hart(
            R"(<Sequences><Sequence Name="S"><Steps><Step/></Steps></Sequence></Sequences>)"));
    CHartCmdMap other;
    const auto error = LoadError(other, bad);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->GetErrorCode(), 10106);
    // A step without text cannot name anything to run, so it is refused at load time. A step with
    // an unknown name is not noticed until it is looked up.
    EXPECT_EQ(error->GetErrorMessage(), "Missing value for Step in sequence S");
}

TEST(CHartCmdXmlLoaderTest, DerivedVariablesResolveInThePassOrder) {
    DefinitionFiles files;
    const std::string path = files.Write("dev.xml", DefinitionFiles::Hart(R"(
        <Variables>
          <Variable Name="Flow" DataType="H_FLOAT" Default="2"/>
          <Variable Name="Scale" DataType="H_FLOAT" Default="3"/>
          <Variable Name="Mode" DataType="H_UCHAR"><EnumValues _0="Auto" _1="Manual"/></Variable>
          <Variable Name="Other" DataType="H_UCHAR"><EnumValues _7="Seven"/></Variable>
        </Variables>
        <ClonedVariables>
          <ClonedVariable Name="FlowCopy" Parent="Flow" DisplayName="Flow copy">
            <Range Model="Standard" MinValue="0" MaxValue="10"/></ClonedVariable>
        </ClonedVariables>
        <CalculateVariables><CalculateVariable Name="Product" Description="Flow*Scale"/></CalculateVariables>
        <UpdateVariables>
          <UpdateVariable Name="Flow" Description="updated" Units="l/s"/>
          <UpdateVariable Name="Mode" EnumFromVarName="Other"/>
        </UpdateVariables>)"));
    CHartCmdMap map;
    Load(map, path);
    // Nothing derived exists before the passes.
    EXPECT_EQ(Var(map, "FlowCopy"), nullptr);
    // The update of Flow has been read but not carried out, so the variable still has no
    // description.
    EXPECT_STREQ(Var(map, "Flow")->GetDescription(), "");
    map.ResolveLoadedDefinitions(false, false);

    CKvHartVariable* copy = Var(map, "FlowCopy");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->GetDisplayName(), "Flow copy");
    // The update ran before the clone was made.
    EXPECT_STREQ(copy->GetDescription(), "updated");
    // The clone has its own range of 0 to 10, so 11 is outside and 5 inside; Flow itself was given
    // no range.
    EXPECT_TRUE(copy->IsValueOutOfRange("11"));
    EXPECT_FALSE(copy->IsValueOutOfRange("5"));
    auto* product = dynamic_cast<CKvHartVariableCalc*>(Var(map, "Product"));
    ASSERT_NE(product, nullptr);
    // The formula is taken from the Description text: "Flow*Scale" is split at the operator into
    // its two operands.
    EXPECT_EQ(product->GetFirstOperand(), "Flow");
    EXPECT_EQ(product->GetSecondOperand(), "Scale");
    EXPECT_EQ(product->GetOperator(), CKvHartVariableCalc::kTimes);
    auto* mode = dynamic_cast<CKvHartVariableEnum*>(Var(map, "Mode"));
    ASSERT_NE(mode, nullptr);
    // Mode had two names of its own and the update brings in the one of Other, which makes three.
    EXPECT_EQ(mode->GetNumberOfEnums(), 3u);
}

TEST(CHartCmdXmlLoaderTest, UpdateOfAMissingVariableFailsOnlyInThePass) {
    DefinitionFiles files;
    const std::string path = files.Write(
        "dev.xml",
        DefinitionFiles::Hart(
            R"(<UpdateVariables><UpdateVariable Name="Ghost" Description="x"/></UpdateVariables>)"));
    CHartCmdMap map;
    // The load passes although nothing called Ghost exists, because it only queues the update.
    // Whether the variable is there matters when the pass is run.
    Load(map, path);
    EXPECT_THROW(map.GetVariableMap()->ResolveUpdateVarDefs(false, false), CKvHartException);
}

TEST(CHartCmdXmlLoaderTest, UpdateWithAsciiRangeGetsThePackedChecker) {
    DefinitionFiles files;
    const std::string path = files.Write("dev.xml", DefinitionFiles::Hart(R"(
        <Variables><Variable Name="Tag" DataType="H_ASCII,8" NoCompressAscii="1"/></Variables>
        <UpdateVariables><UpdateVariable Name="Tag"><Range Model="Ascii"/></UpdateVariable></UpdateVariables>)"));
    CHartCmdMap map;
    Load(map, path);
    map.ResolveLoadedDefinitions(false, false);
    CRangeChecker* checker = Var(map, "Tag")->GetRangeChecker();
    // The variable is marked NoCompressAscii, and the same Range inside its own definition would
    // give the other checker. An update does not follow that mark and makes the packed one.
    EXPECT_NE(dynamic_cast<CHartAsciiChecker*>(checker), nullptr);
    EXPECT_EQ(dynamic_cast<CHartNoCompressAsciiChecker*>(checker), nullptr);
}

TEST(CHartCmdXmlLoaderTest, EnumUpdateChecksFirmwareNamesWhenStrict) {
    DefinitionFiles files;
    const std::string path = files.Write("dev.xml", DefinitionFiles::Hart(R"(
        <Variables><Variable Name="Mode" DataType="H_UCHAR"><EnumValues _0="AUTO|Auto"/></Variable></Variables>
        <UpdateVariables><UpdateVariable Name="Mode"><EnumValues _0="AUTOMATIC|Auto" _1="MAN|Manual"/>
        </UpdateVariable></UpdateVariables>)"));
    {
        CHartCmdMap map;
        Load(map, path);
        try {
            // With true the pass compares the firmware name of a value that is already known. For
            // value 0 these are AUTO and AUTOMATIC, so it fails although the display name is Auto
            // in both.
            map.GetVariableMap()->ResolveUpdateVarDefs(true, false);
            FAIL() << "the strict update passed";
        } catch (const CKvXmlException& error) {
            EXPECT_EQ(error.GetErrorCode(), 10104);
            EXPECT_EQ(error.GetErrorMessage(),
                      "In Enum Update for variable Mode the firmware names for value 0 do not "
                      "match.  old AUTO != new AUTOMATIC");
        }
    }
    // The second run starts from a new map and a new load, so that it does not depend on how far
    // the failed pass got.
    CHartCmdMap map;
    Load(map, path);
    map.GetVariableMap()->ResolveUpdateVarDefs(false, false);
    auto* mode = dynamic_cast<CKvHartVariableEnum*>(Var(map, "Mode"));
    ASSERT_NE(mode, nullptr);
    Names names;
    Names values;
    mode->GetEnumValueList(names, values);
    // Value 0 is in both definitions with the same display name and appears once; value 1 is new
    // and comes behind it.
    EXPECT_EQ(names, (Names{"Auto", "Manual"}));
    // As with a plain definition, the name read last gives the value, here 1 for Manual.
    EXPECT_EQ(mode->Value(std::uint8_t{}), 1);
}

TEST(CHartCmdXmlLoaderTest, BitArraysClonedBitArraysAndBitEnums) {
    DefinitionFiles files;
    const std::string path = files.Write("dev.xml", DefinitionFiles::Hart(R"(
        <BitVariables>
          <BitVariable Name="Low" BitNum="1" DisplayName="Low bit"/>
          <BitVariable Name="High" BitNum="9" DisplayName="High bit"/>
        </BitVariables>
        <BitArrays><BitArray Name="Status" MaxSize="2" StartBitNum="0" Description="Status bytes">
          <Param>Low</Param><Param>High</Param></BitArray></BitArrays>
        <ClonedBitArrays><ClonedBitArray Name="Upper" Parent="Status" StartBitNum="8" MaxSize="1" Suffix="_u"/>
        </ClonedBitArrays>
        <BitEnums><BitEnum Name="StatusText"><BitArrays><Param>Status</Param></BitArrays></BitEnum></BitEnums>)"));
    CHartCmdMap map;
    Load(map, path);
    // The variable of a bit enum exists right after the load. Its names are looked at further
    // down, after the passes have run.
    ASSERT_NE(Var(map, "StatusText"), nullptr);
    map.ResolveLoadedDefinitions(false, false);

    auto* upper = dynamic_cast<CKvBitArrayVariable*>(Var(map, "Upper"));
    ASSERT_NE(upper, nullptr);
    // Status covers bits 0 to 15 in two bytes. The clone starts at bit 8 and is one byte long, so
    // it covers 8 to 15: High with bit 9 falls inside and gets the suffix, Low with bit 1 falls
    // outside and is not cloned.
    EXPECT_EQ(upper->GetVariableNameVec(), (Names{"High_u"}));
    EXPECT_EQ(upper->GetStartBitNum(), 8);
    // The clone gives no description, so it takes over the one of its parent.
    EXPECT_STREQ(upper->GetDescription(), "Status bytes");
    ASSERT_NE(Var(map, "High_u"), nullptr);
    EXPECT_EQ(Var(map, "Low_u"), nullptr);
    EXPECT_EQ(upper->GetNumOfMembers(), 1);

    auto* text = dynamic_cast<CKvHartVariableEnum*>(Var(map, "StatusText"));
    ASSERT_NE(text, nullptr);
    Names names;
    Names values;
    text->GetEnumValueList(names, values);
    EXPECT_EQ(names, (Names{"Low bit", "High bit"}));
    // The bit numbers of the members serve as the values, with the display names of the bits as
    // the texts.
    EXPECT_EQ(values, (Names{"1", "9"}));
    names.clear();
    values.clear();
    text->GetFirmEnumValueList(names, values);
    // The firmware names are the names of the bit variables themselves, sorted, so High comes
    // before Low and the values follow in that order.
    EXPECT_EQ(names, (Names{"High", "Low"}));
    EXPECT_EQ(values, (Names{"9", "1"}));
}

TEST(CHartCmdXmlLoaderTest, ArraySectionsQueueTheirNames) {
    DefinitionFiles files;
    const std::string path = files.Write("dev.xml", DefinitionFiles::Hart(R"(
        <Variables><Variable Name="E1" DataType="H_UCHAR"/><Variable Name="E2" DataType="H_UCHAR"/>
          <Variable Name="VarArrayIndex" DataType="H_UCHAR"/></Variables>
        <VarArrays><VarArray Name="Pair"><Param>E1</Param><Param>E2</Param></VarArray></VarArrays>
        <IndexedVarArrays><IndexedVarArray Name="Picked"><Param>E1</Param><Param>E2</Param></IndexedVarArray>
        </IndexedVarArrays>)"));
    CHartCmdMap map;
    Load(map, path);
    map.ResolveLoadedDefinitions(false, false);
    for (const char* name : {"Pair", "Picked"}) {
        SCOPED_TRACE(name);
        // Both kinds of array end up as a struct variable under the array's name, so code that
        // handles structs can handle these as well.
        auto* array = dynamic_cast<CKvHartStructVariable*>(Var(map, name));
        ASSERT_NE(array, nullptr);
        EXPECT_EQ(array->GetNumOfMembers(), 2);
        ASSERT_NE(map.GetVariableListForStruct(name), nullptr);
        // The names from the document are also kept under the array's name, in the order in which
        // they were written.
        EXPECT_EQ(*map.GetVariableListForStruct(name), (Names{"E1", "E2"}));
    }
}

TEST(CHartCmdXmlLoaderTest, CountsOutsideTheirBoundsAreRefused) {
    struct Case {
        const char* body;
        const char* message;
    };
    // 2000000000 still fits a 32-bit number, so it is refused for its size and not because it
    // cannot be read. Negative counts are refused too, while zero is accepted for a variable. The
    // bound holds for variables, bit arrays and struct arrays alike, with the same message.
    const std::vector<Case> cases = {
        {R"(<Variables><Variable Name="V" DataType="H_FLOAT" MaxSize="2000000000"/></Variables>)",
         "Invalid MaxSize, 2000000000 for variable named V"},
        {R"(<Variables><Variable Name="V" DataType="H_FLOAT" MaxSize="-5"/></Variables>)",
         "Invalid MaxSize, -5 for variable named V"},
        {R"(<BitArrays><BitArray Name="B" StartBitNum="0" MaxSize="99999999"/></BitArrays>)",
         "Invalid MaxSize, 99999999 for variable named B"},
        {R"(<Commands><Command Name="Read" CmdNum="1" CmdFlags="HC_READ_COMMAND" AllowedModes="HC_ALLOWED_MODE_ALL">
           <ResponseParams><StructArray MaxSize="70000">Rows</StructArray></ResponseParams></Command></Commands>)",
         "Invalid MaxSize, 70000 for variable named Rows"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        DefinitionFiles files;
        const std::string path = files.Write("dev.xml", DefinitionFiles::Hart(c.body));
        CHartCmdMap map;
        const auto error = LoadError(map, path);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->GetErrorCode(), 10105);
        EXPECT_EQ(error->GetErrorMessage(), c.message);
    }
}

TEST(CHartCmdXmlLoaderTest, SubCommandsNestOnlyToTheNestingLimit) {
    std::string nested =
        "<Variables><Variable Name=\"A\" DataType=\"H_UCHAR\"/></Variables><Commands>";
    constexpr int kDepth = 40;
    // The first loop opens 40 commands inside each other and the next one closes them from the
    // inside out, so the document is well formed and its depth is what makes the load fail.
    for (int i = 0; i < kDepth; ++i) {
        nested +=
            "<Command Name=\"C\" CmdNum=\"" + std::to_string(i + 1) +
            "\" CmdFlags=\"HC_READ_COMMAND\" AllowedModes=\"HC_ALLOWED_MODE_ALL\"><SubCommands>";
    }
    for (int i = 0; i < kDepth; ++i) {
        nested += "</SubCommands></Command>";
    }
    nested += "</Commands>";
    DefinitionFiles files;
    const std::string path = files.Write("dev.xml", DefinitionFiles::Hart(nested));
    CHartCmdMap map;
    const auto error = LoadError(map, path);
    ASSERT_TRUE(error.has_value());
    // Too many levels of sub-commands give the same code as too many levels of includes, and the
    // error names the one file that holds them.
    EXPECT_EQ(error->GetErrorCode(), 10103);
    EXPECT_EQ(error->GetFileName(), path);
    // The levels already entered were left again while the exception passed, so the count does not
    // stay raised.
    EXPECT_EQ(CHartCmdXmlLoader::GetNestedCount(), 0);
}

TEST(CHartCmdXmlLoaderTest, SubCommandsOfTheDeepestIncludeStillLoad) {
    DefinitionFiles files;
    // The chain uses the full ten files that includes may reach, and the sub-command in f10 lies
    // one level below that. It must still load, although an eleventh file at that depth would be
    // refused.
    for (int level = 1; level <= 9; ++level) {
        files.Write("f" + std::to_string(level) + ".xml",
                    DefinitionFiles::Hart("<Include><FileName>f" + std::to_string(level + 1) +
                                          ".xml</FileName></Include>"));
    }
    files.Write("f10.xml", DefinitionFiles::Hart(R"(
        <Variables><Variable Name="A" DataType="H_UCHAR"/></Variables><Commands>
        <Command Name="P" CmdNum="130" CmdFlags="HC_READ_COMMAND" AllowedModes="HC_ALLOWED_MODE_ALL">
          <SubCommands><Command Name="S" CmdNum="1" CmdFlags="HC_READ_COMMAND"
            AllowedModes="HC_ALLOWED_MODE_ALL"><ResponseParams><Param>A</Param></ResponseParams>
          </Command></SubCommands></Command></Commands>)"));
    CHartCmdMap map;
    Load(map, files.Path("f1.xml"));
    EXPECT_NE(map.FindHartCmdInfoFor(130, 1, false), nullptr);
}

TEST(CHartCmdXmlLoaderTest, CannedSubCommandHasNoSubCommandOfItsOwn) {
    DefinitionFiles files;
    const std::string path = files.Write("dev.xml", DefinitionFiles::Hart(R"(<CannedCommands>
        <Command Name="Outer" CmdNum="130"><SubCommand Name="Inner" CmdNum="1">
          <SubCommand Name="Deeper" CmdNum="2"/></SubCommand></Command></CannedCommands>)"));
    CHartCmdMap map;
    Load(map, path);
    HartCannedCmdInfo_t* outer = map.GetCannedCmdMap()->GetCannedCmdNamed("Outer");
    ASSERT_NE(outer, nullptr);
    ASSERT_NE(outer->m_subCmd, nullptr);
    EXPECT_EQ(outer->m_subCmd->m_name, "Inner");
    EXPECT_EQ(outer->m_subCmd->m_subCmd, nullptr);
}

TEST(CHartCmdXmlLoaderTest, LoaderWithoutDocumentFailsWithAComError) {
    const int before = CHartCmdXmlLoader::GetNestedCount();
    {
        CHartCmdXmlLoader loader;
        // The count goes up when a loader is made, before it loads anything, and this loader was
        // made without a map.
        EXPECT_EQ(CHartCmdXmlLoader::GetNestedCount(), before + 1);
        EXPECT_THROW(loader.LoadXmlFile("dev.xml"), KvComError);
    }
    {
        CHartCmdMap map;
        CHartCmdXmlLoader loader(&map);
        CHartCmdXmlLoader copy(loader);
        // A copy raises the count as well. Without that, two destructors would lower it twice for
        // one raise and it would end below its starting value.
        EXPECT_EQ(CHartCmdXmlLoader::GetNestedCount(), before + 2);
    }
    EXPECT_EQ(CHartCmdXmlLoader::GetNestedCount(), before);
}

TEST(CHartCmdXmlLoaderTest, ContainerLoadWithoutDocumentIsALoadError) {
    CHartCmdXmlLoader loader;
    CKvxFile file("absent.kvx");
    try {
        // The same lack of a document leaves LoadXmlFile as a KvComError. The container load turns
        // it into a CKvXmlException with the COM text inside, so its callers have a single type to
        // catch.
        loader.LoadKvxFile(file);
        FAIL() << "the load succeeded";
    } catch (const CKvXmlException& error) {
        EXPECT_EQ(error.GetErrorCode(), 10101);
        EXPECT_EQ(error.GetErrorMessage(),
                  "COM error 80004003 occurred: The loader has no XML document");
    }
}

TEST(CHartCmdXmlLoaderTest, DefaultConfigFolderIsDevicesBesideTheProgram) {
    // The expected path is formed from the program's own folder, so the test holds wherever the
    // program is run from.
    EXPECT_EQ(CHartCmdXmlLoader::GetDefaultConfigFolder(),
              (kv::platform::ProgramFolder() / "Devices").string());
}

}  // namespace hart_cmd_xml_loader_test

/*
 * Checks how a device's variables go to a data file and come back, using a small variable map and
 * files in a scratch folder. Set gives variables their values, SaveToFile writes the initialised
 * ones, and LoadFromFile fills the same map or a fresh one, which Value then reads. Most cases
 * turn on one rule: a refused file leaves the variables as they were, even those whose lines were
 * good. The sample table runs through the shapes of input, and the later tests cover the options,
 * open failures and a full disk.
 */
#include "datafile/CDeviceBackup.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "datafile/DumpFile.h"
#include "diagnostics/tests/DiagTestSupport.h"
#include "FullDisk.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartcmds/variables/CHartVariableMap.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/hartcmds/variables/HartTypes.h"
#include "kv/platform/ProfileFile.h"

namespace kv::appkit {
namespace device_backup_test {

using diag_test::DiagScratch;

// Has to be larger than any text in the samples: a line of 1023 characters carries 1016 of text. A
// skipped long line is then due to the line's length and not to the variable's size.
constexpr std::int32_t kLongTextCount = 1100;

// A map with a few variables of each kind the data files carry, none initialised.
std::unique_ptr<CHartVariableMap> MakeMap() {
    auto map = std::make_unique<CHartVariableMap>();
    const std::pair<const char*, std::int32_t> variables[] = {
        {"Tag", H_ASCII}, {"PV", H_FLOAT}, {"MfgID", H_UCHAR}, {"DeviceType", H_UCHAR},
        {"HWRev", H_UCHAR}, {"Message", H_ASCII}, {"a_lower", H_UCHAR},
        {"user_password", H_ASCII}, {"join_key_1", H_ASCII}, {"Text", H_ASCII},
    };
    for (const auto& [name, type] : variables) {
        // Text gets the long count, the other texts 32 characters, and numbers a single element.
        const std::int32_t count = std::string(name) == "Text" ? kLongTextCount
                                   : type == H_ASCII         ? 32
                                                             : 1;
        map->AddVariable(std::make_unique<CKvHartVariable>(name, type, count), true);
    }
    return map;
}

// Gives "<unset>" for a variable that never received a value, which keeps it apart from an empty
// text or a zero. The name must be one that MakeMap adds.
std::string Value(CHartVariableMap& map, const char* name) {
    const CKvHartVariable* variable = map.FindVariableByName(name, true);
    return variable->IsInitialized() ? variable->AsString(nullptr) : "<unset>";
}

// ASSERT_TRUE leaves only this helper; the calling test goes on with the failure recorded.
void Set(CHartVariableMap& map, const char* name, const char* text) {
    map.FindVariableByName(name, true)->Update(text);
    ASSERT_TRUE(map.FindVariableByName(name, true)->IsInitialized()) << name;
}

class DeviceBackupTest : public ::testing::Test {
protected:
    std::string PathOf(const char* name) const { return (m_scratch.Folder() / name).string(); }

    // Declared before the map, so the scratch surroundings are set up first and taken down last.
    DiagScratch m_scratch;
    std::unique_ptr<CHartVariableMap> m_map = MakeMap();
};

TEST_F(DeviceBackupTest, SaveThenLoadGivesTheSameVariablesAndLeavesSecretsOut) {
    Set(*m_map, "Tag", "PV-101");
    Set(*m_map, "PV", "12.5");
    Set(*m_map, "MfgID", "101");
    Set(*m_map, "a_lower", "7");
    // The value itself holds an equals sign, so loading must split the line at the first one only.
    Set(*m_map, "Message", "A=B");
    Set(*m_map, "user_password", "SECRET");
    Set(*m_map, "join_key_1", "KEY");
    const std::string path = PathOf("saved.dp2");

    CDeviceBackup(*m_map).SaveToFile(path, true);

    // Names in byte order (upper case before lower), CR LF, the marker first, no secrets.
    EXPECT_EQ(DiagScratch::ReadFile(path),
              "[DATA]\r\nMessage = A=B\r\nMfgID = 101\r\nPV = 12.50\r\nTag = PV-101\r\n"
              "a_lower = 7\r\n");
    // A second map with nothing set, so whatever it holds after the load came from the file.
    const auto loaded = MakeMap();
    const DataFileLoad load = CDeviceBackup(*loaded).LoadFromFile(path, true);
    // Tag, PV, MfgID, a_lower and Message. The password and the join key were set too, but have no
    // line in the file.
    EXPECT_EQ(load.applied, 5U);
    // HWRev was never set and must come out as "<unset>" on both sides: the save writes no line
    // for it.
    for (const char* name : {"Tag", "PV", "MfgID", "a_lower", "Message", "HWRev"}) {
        EXPECT_EQ(Value(*loaded, name), Value(*m_map, name)) << name;
    }
    EXPECT_EQ(Value(*loaded, "user_password"), "<unset>");
}

TEST_F(DeviceBackupTest, TheHeaderWrittenBeforeTheBodySurvivesAndIsPassedOverWhenLoading) {
    const std::string path = PathOf("header.dp2");
    // An older save at the same path: its body goes, its header's keys stay updated.
    DiagScratch::WriteFile(path, "[TYPE]\r\nDevice=OLD\r\n[DATA]\r\nTag = OLD\r\nPV = 1\r\n");
    // These two calls edit the header in place: Device=OLD is replaced and HWRev is added behind
    // it. The save that follows must keep both and replace what begins at [DATA]. The old PV line
    // has to vanish as well, although PV has no value to write over it.
    ASSERT_TRUE(kv::platform::WritePrivateProfileString("TYPE", "Device", "TMR1.0", path));
    ASSERT_TRUE(kv::platform::WritePrivateProfileString("TYPE", "HWRev", "5", path));
    Set(*m_map, "Tag", "NEW");
    Set(*m_map, "DeviceType", "202");

    CDeviceBackup(*m_map).SaveToFile(path, true);

    EXPECT_EQ(DiagScratch::ReadFile(path),
              "[TYPE]\r\nDevice=TMR1.0\r\nHWRev=5\r\n[DATA]\r\nDeviceType = 202\r\nTag = NEW\r\n");
    EXPECT_EQ(kv::platform::GetPrivateProfileInt("DATA", "DeviceType", 0, path), 202)
        << "the body is the [DATA] section of the profile functions";
    const auto loaded = MakeMap();
    // Counts DeviceType and Tag alone. The header's Device is no variable and would refuse the
    // load if it were read as part of the body, and its HWRev is not taken for the variable of
    // that name.
    EXPECT_EQ(CDeviceBackup(*loaded).LoadFromFile(path, true).applied, 2U);
    EXPECT_EQ(Value(*loaded, "Tag"), "NEW");
}

// Files as they come from outside: a whole file loads (up to a "[DATA]" line that ends it); one
// cut inside its last line, with a value its variable does not take or a name that is no
// variable sets nothing at all.
struct SampleCase {
    // Used as the test's name as well, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    std::string text;
    // A null value stands for the text of the longest line that still loads, which would be
    // unwieldy to spell out in the table.
    std::vector<std::pair<const char*, const char*>> want;  // variable, value ("<unset>")
    int errorCode;                                          // 0: the load succeeds
    std::vector<std::size_t> longLines;
    bool endedAtData = false;
};

// The length covers the seven characters of the prefix but no line end, so LongLine(1022) carries
// 1015 letters. A length below seven would wrap round in the subtraction.
std::string LongLine(std::size_t length) {
    const std::string prefix = "Text = ";
    return prefix + std::string(length - prefix.size(), 'A');
}

// Two rows stand on either side of the length limit: 1022 characters load, 1023 are skipped and
// reported without refusing the file. MfgID is an unsigned char, so 300 does not fit. A [DATA]
// line opens the body when it comes first but ends the load after a variable, while another
// section's line counts as an unknown name and gives 10003. In the refused rows the good Tag line
// is expected to stay unset too.
const SampleCase kSampleCases[] = {
    {"HeaderEqualsExactLimit",
     "[TYPE]\r\nDevice=TMR1.0\r\nTXRev=3\r\n[DATA]\r\nMessage = X=Y=Z\r\n" + LongLine(1022) +
         "\nTag = LAST\n",
     {{"Message", "X=Y=Z"}, {"Text", nullptr}, {"Tag", "LAST"}},
     0,
     {},
     false},
    {"LastLineWithoutItsLineEndSetsNothing",
     "[DATA]\r\nMessage = WHOLE\r\nTag = CU",
     {{"Message", "<unset>"}, {"Tag", "<unset>"}},
     kDataFileRefusedError,
     {},
     false},
    {"AValueNotOfItsTypeSetsNothing",
     "[DATA]\r\nTag = FIRST\r\nMfgID = 1x5\r\n",
     {{"Tag", "<unset>"}, {"MfgID", "<unset>"}},
     kDataFileRefusedError,
     {},
     false},
    {"AValueOutOfItsRangeSetsNothing",
     "[DATA]\r\nTag = FIRST\r\nMfgID = 300\r\n",
     {{"Tag", "<unset>"}, {"MfgID", "<unset>"}},
     kDataFileRefusedError,
     {},
     false},
    {"UnknownNameSetsNothing",
     "[DATA]\r\nTag = FIRST\r\nNoSuchVariable = 1\r\nMfgID = 9\r\n",
     {{"Tag", "<unset>"}, {"MfgID", "<unset>"}},
     10003,
     {},
     false},
    // A text keeps its trailing blanks; a number does not need them.
    {"BareBodyOfTheOlderForm",
     "MfgID = 101\r\n\r\n  Tag\t=  BARE \r\n",
     {{"MfgID", "101"}, {"Tag", "BARE "}},
     0,
     {},
     false},
    {"DataSectionAfterTheVariablesEndsTheLoad",
     "MfgID = 101\r\n[DATA]\r\nCurveForge=001002\r\nTag = AFTER\r\n",
     {{"MfgID", "101"}, {"Tag", "<unset>"}},
     0,
     {},
     true},
    {"TooLongLineIsSkippedAndTheLoadGoesOn",
     "[DATA]\r\n" + LongLine(1023) + "\r\nTag = AFTER\r\n",
     {{"Text", "<unset>"}, {"Tag", "AFTER"}},
     0,
     {2},
     false},
    {"AnotherSectionInTheBodyIsNoVariable",
     "[DATA]\r\nTag = ONE\r\n[OTHER]\r\nMfgID = 5\r\n",
     {{"Tag", "<unset>"}, {"MfgID", "<unset>"}},
     10003,
     {},
     false},
};

// Takes over the fixture, so each sample runs with its own fresh map.
class DeviceBackupSampleTest : public DeviceBackupTest,
                               public ::testing::WithParamInterface<SampleCase> {};

TEST_P(DeviceBackupSampleTest, LoadsOnlyAWholeFile) {
    const SampleCase& c = GetParam();
    const std::string path = PathOf("sample.dp2");
    DiagScratch::WriteFile(path, c.text);
    int code = 0;
    // Stays at its defaults when the load throws, which is why refused rows expect no long lines
    // and no early end.
    DataFileLoad load;
    try {
        load = CDeviceBackup(*m_map).LoadFromFile(path, true);
    } catch (const CKvHartException& error) {
        // The code stays 0 when nothing is thrown, so one comparison covers both success and
        // refusal. An exception of another type is not caught and fails the test.
        code = error.GetErrorCode();
    }
    EXPECT_EQ(code, c.errorCode);
    EXPECT_EQ(load.longLines, c.longLines);
    EXPECT_EQ(load.endedAtDataSection, c.endedAtData);
    for (const auto& [name, value] : c.want) {
        // Null has to be sorted out first, because a std::string must not be compared with a null
        // pointer. Cutting off the seven prefix characters leaves the 1015 letters expected.
        if (value == nullptr) {
            EXPECT_EQ(Value(*m_map, name), LongLine(1022).substr(7)) << "the line read whole";
        } else {
            EXPECT_EQ(Value(*m_map, name), value) << name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Samples, DeviceBackupSampleTest, ::testing::ValuesIn(kSampleCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceBackupTest, PassOverKeysAndExtraLeaveOutComeFromTheOptions) {
    DeviceBackupOptions options;
    options.passOver = {"CurveForge"};
    // Adds to whatever the list starts with, where assigning a new list would replace it.
    options.leaveOut.push_back("HWRev");
    Set(*m_map, "HWRev", "5");
    Set(*m_map, "MfgID", "101");
    const std::string path = PathOf("options.dp2");
    CDeviceBackup(*m_map, options).SaveToFile(path, true);
    EXPECT_EQ(DiagScratch::ReadFile(path), "[DATA]\r\nMfgID = 101\r\n");
    DiagScratch::WriteFile(path, "[DATA]\r\nCurveForge=001\r\nTag = KEPT\r\n");
    // CurveForge is no variable of the map and would refuse the file as an unknown name. Passed
    // over, it neither stops the load nor counts as applied.
    EXPECT_EQ(CDeviceBackup(*m_map, options).LoadFromFile(path, true).applied, 1U);
    EXPECT_EQ(Value(*m_map, "Tag"), "KEPT");
}

TEST_F(DeviceBackupTest, CheckFileVisitsEveryLineWithoutSettingAndStopsWhereTheCheckRefuses) {
    const std::string path = PathOf("check.dp1");
    DiagScratch::WriteFile(path, "Tag = FIRST\r\nHWRev = 7\r\nMfgID = 101\r\n");
    std::vector<std::string> seen;
    // Notes each line before it answers, so the refused one is in the list too. The answer false
    // at HWRev must keep MfgID from being visited.
    const auto record = [&seen](CKvHartVariable&, const std::string& name, const std::string& value) {
        seen.push_back(name + "=" + value);
        return name != "HWRev";
    };
    EXPECT_FALSE(CDeviceBackup(*m_map).CheckFile(path, record));
    EXPECT_EQ(seen, (std::vector<std::string>{"Tag=FIRST", "HWRev=7"}));
    EXPECT_EQ(Value(*m_map, "Tag"), "<unset>") << "a check sets nothing";
    DiagScratch::WriteFile(path, "Tag = FIRST\r\nNoSuchName = 1\r\n");
    // An unknown name is an exception and not a false result: false is kept for a refusal by the
    // caller's own check.
    EXPECT_THROW(CDeviceBackup(*m_map).CheckFile(path, record), CKvHartException);
}

TEST_F(DeviceBackupTest, CaseFreeNamesFindTheVariableOnlyWhenAskedFor) {
    const std::string path = PathOf("case.dp1");
    DiagScratch::WriteFile(path, "hwrev = 9\r\n");
    // With the default options "hwrev" does not match HWRev, and the file is refused for an
    // unknown name.
    EXPECT_THROW(CDeviceBackup(*m_map).LoadFromFile(path, true), CKvHartException);
    DeviceBackupOptions options;
    options.caseFreeNames = true;
    EXPECT_EQ(CDeviceBackup(*m_map, options).LoadFromFile(path, true).applied, 1U);
    EXPECT_EQ(Value(*m_map, "HWRev"), "9");
    // The first line now finds a_lower, but "none" matches nothing in any case. The whole file is
    // refused, the good first line with it.
    DiagScratch::WriteFile(path, "A_LOWER = 3\r\nnone = 1\r\n");
    EXPECT_THROW(CDeviceBackup(*m_map, options).LoadFromFile(path, true), CKvHartException);
    EXPECT_EQ(Value(*m_map, "a_lower"), "<unset>") << "a refused file sets nothing";
}

TEST_F(DeviceBackupTest, UnopenableFilesRaise10023OnlyWhenAskedToRethrow) {
    // The folder does not exist, so the file can be opened neither for writing nor for reading.
    const std::string missing = PathOf("no/such/folder/file.dp2");
    const struct {
        bool save;
        const char* text;
    } cases[] = {{true, "Could not open the file %s for output"},
                 {false, "Could not open the file %s for input"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.save ? "save" : "load");
        CDeviceBackup backup(*m_map);
        try {
            // The cast to void gives both branches of the conditional the same type, as the load
            // returns a result.
            c.save ? backup.SaveToFile(missing, true) : (void)backup.LoadFromFile(missing, true);
            ADD_FAILURE() << "no exception";
        } catch (const CKvHartException& error) {
            EXPECT_EQ(error.GetErrorCode(), kDataFileOpenError);
            EXPECT_EQ(error.GetErrorMessage(), kv::hartcmds::StringPrintf(c.text, missing.c_str()));
        }
        // With false the same failure passes without an exception, so such a caller cannot learn
        // of it this way.
        EXPECT_NO_THROW(c.save ? backup.SaveToFile(missing, false)
                               : (void)backup.LoadFromFile(missing, false));
    }
}

// The restore's names must be in the file; the kept names are checked but never set.
TEST_F(DeviceBackupTest, RequiredNamesMustBeThereAndKeptNamesStay) {
    const std::string path = PathOf("required.dp2");
    DiagScratch::WriteFile(path, "[DATA]\r\nTag = FILE\r\nMfgID = 55\r\n");
    Set(*m_map, "MfgID", "101");
    DeviceBackupOptions options;
    // Tag is in the file and the other two are not. The message is expected to name both missing
    // ones, in the order of this list.
    options.required = {"Tag", "HWRev", "Message"};
    try {
        CDeviceBackup(*m_map, options).LoadFromFile(path, true);
        ADD_FAILURE() << "no exception";
    } catch (const CKvHartException& error) {
        EXPECT_EQ(error.GetErrorCode(), kDataFileRefusedError);
        const std::string text = error.GetErrorMessage();
        EXPECT_NE(text.find(path), std::string::npos) << text;
        EXPECT_NE(text.find("Missing keys: HWRev, Message."), std::string::npos) << text;
    }
    // The line for Tag was good, but the missing names refuse the file before anything is set.
    EXPECT_EQ(Value(*m_map, "Tag"), "<unset>");

    options.required = {"Tag"};
    options.keep = {"MfgID"};
    // Two lines are counted although only Tag changes: a kept name is included in the count while
    // its variable stays at 101 and the file's 55 is dropped.
    EXPECT_EQ(CDeviceBackup(*m_map, options).LoadFromFile(path, true).applied, 2U);
    EXPECT_EQ(Value(*m_map, "Tag"), "FILE");
    EXPECT_EQ(Value(*m_map, "MfgID"), "101") << "a kept name stays";
    DiagScratch::WriteFile(path, "[DATA]\r\nTag = FILE\r\nMfgID = x\r\n");
    EXPECT_THROW(CDeviceBackup(*m_map, options).LoadFromFile(path, true), CKvHartException)
        << "a kept name's value is checked all the same";
}

TEST_F(DeviceBackupTest, ASaveOntoAFullDiskKeepsTheOldFile) {
    const std::string path = PathOf("full.dp2");
    Set(*m_map, "Tag", "OLD");
    CDeviceBackup(*m_map).SaveToFile(path, true);
    const std::string old = DiagScratch::ReadFile(path);
    // Makes the new body far larger than the old one. The old file is 19 bytes, 8 for the marker
    // line and 11 for Tag, so the limit below is 29 against 1000 letters of text.
    Set(*m_map, "Text", std::string(1000, 'N').c_str());
    {
        // The block ends the limit before the file is read again for the comparison.
        const kv::hartio::test::FullDisk full(old.size() + 10);
        // If the limit is not in force the save could succeed, so the test stops here.
        ASSERT_TRUE(full.Holds());
        try {
            CDeviceBackup(*m_map).SaveToFile(path, true);
            ADD_FAILURE() << "no exception";
        } catch (const CKvHartException& error) {
            EXPECT_EQ(error.GetErrorMessage(),
                      kv::hartcmds::StringPrintf("Could not write the file %s; the old file is kept",
                                                 path.c_str()));
        }
    }
    EXPECT_EQ(DiagScratch::ReadFile(path), old);
}

}  // namespace device_backup_test
}  // namespace kv::appkit

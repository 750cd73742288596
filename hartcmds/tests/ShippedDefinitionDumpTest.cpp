// Every shipped definition file, loaded whole, against a stored dump of what it loaded: each
// variable with its type, counts, texts, switches, range, value and enumeration entries, each
// command with its flags and parameters, and each canned command with its parameters and their
// values. A change to how the files are read (for speed or otherwise) must leave the maps
// exactly as they were; a change to a file or to what the loader reads on purpose writes the
// dump again with KV_WRITE_DEFINITION_DUMPS=1.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kv/hartcmds/commands/CHartCannedCmdMap.h"
#include "kv/hartcmds/commands/CHartCmdInfo.h"
#include "kv/hartcmds/commands/CHartCmdMap.h"
#include "kv/hartcmds/commands/CHartCmdXmlLoader.h"
#include "kv/hartcmds/variables/CHartVariableMap.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/hartcmds/variables/CKvHartVariableEnum.h"
#include "kv/hartcmds/variables/HartTypes.h"

namespace {

// Ends every item with a semicolon, the last one too: {"a", "b"} gives "a;b;". An empty list
// therefore gives no text, while a list holding one empty string gives ";", so the two stay
// distinct in the dump.
std::string DumpJoined(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) {
        text += item;
        text += ';';
    }
    return text;
}

// Writes the fields in a fixed order with a label before each group, so a stored dump compares
// only while this order and these labels stay as they are. Changing either means storing all the
// dumps anew.
void DumpVariable(std::ostream& out, CKvHartVariable& variable) {
    out << "var " << variable.Name() << " | type " << variable.GetHartType() << ' '
        << variable.GetHartTypeStr(kRequestSide) << ' ' << variable.GetHartTypeStr(kResponseSide)
        << " | max " << variable.MaxCount() << " | min " << variable.GetMinCountReq() << ','
        << variable.GetMinCountRsp() << ',' << variable.GetMinCountReqFirmware() << ','
        << variable.GetMinCountRspFirmware() << " | variant " << variable.GetVariantType()
        << " | display " << variable.GetDisplayName() << " | description "
        << variable.GetDescription() << " | units " << variable.GetUnitsStr() << " | format "
        << variable.GetAsStringFormat() << " | range " << variable.IsRangeCheckEnabled() << ' '
        << (variable.GetRangeChecker() != nullptr) << ' ' << variable.RangeStr() << " | endian "
        << variable.IsLittleEndian() << " | nocompress " << variable.IsNotCompressAscii()
        << " | bits " << variable.GetBitNumber() << ',' << variable.GetNumberOfBits()
        << " | initialized " << variable.IsInitialized() << " | value "
        << variable.AsString(nullptr);
    if (variable.IsEnum()) {
        // The cast is to a reference, so a variable that reports IsEnum() without being a
        // CKvHartVariableEnum throws std::bad_cast and fails the test instead of losing its
        // entries silently.
        auto& enumeration = dynamic_cast<CKvHartVariableEnum&>(variable);
        std::vector<std::string> names;
        std::vector<std::string> values;
        enumeration.GetEnumValueList(names, values);
        out << " | enum " << DumpJoined(names) << " = " << DumpJoined(values);
        // The same two lists serve both calls. Emptying them keeps the plain entries out of the
        // firmware part, whether the getter appends or replaces.
        names.clear();
        values.clear();
        enumeration.GetFirmEnumValueList(names, values);
        out << " | firmware " << DumpJoined(names) << " = " << DumpJoined(values);
    }
    out << '\n';
}

// Writes one line for each listed command, then calls itself for a sub-command map with two more
// spaces of indent, so the nesting can be read from the line starts.
void DumpCommands(std::ostream& out, CHartCmdMap& map, const std::string& indent) {
    // The loop walks its own copy of the list, so lookups in the map cannot disturb the iteration.
    for (const std::string& entry : std::vector<std::string>(map.GetListOfCmds())) {
        const std::int32_t number = CHartCmdMap::ExtractCmd(entry);
        const HartCmdInfo_t* info = map.FindHartCmdInfoFor(number, false);
        out << indent << "cmd " << entry;
        // A number that is listed but has no record is written as missing and the loop goes on, so
        // the gap shows up as a differing line in the comparison.
        if (info == nullptr) {
            out << " | missing\n";
            continue;
        }
        out << " | flags " << info->m_cmdFlags << " | modes " << info->m_allowedModes
            << " | description " << info->m_description << " | request "
            << DumpJoined(info->m_rqstParamNames) << " | response " << DumpJoined(info->m_rspParamNames)
            << " | lengths " << info->m_rqstMaxPacketLength << ',' << info->m_rspMaxPacketLength
            << '\n';
        if (info->GetSubCmdMap() != nullptr) {
            DumpCommands(out, *info->GetSubCmdMap(), indent + "  ");
        }
    }
}

// A canned command with its parameters and theirs of its sub-command part, as a program reads
// them.
void DumpCanned(std::ostream& out, CHartCannedCmdMap& map, const std::string& name) {
    const HartCannedCmdInfo_t* cmd = map.GetCannedCmdNamed(name);
    out << "canned cmd " << name;
    // A listed name without a single canned command behind it is written as a sequence, with no
    // parameters to follow.
    if (cmd == nullptr) {
        out << " | sequence\n";
        return;
    }
    // A sub number of -1 stands for a canned command without a sub-command part.
    out << " | number " << cmd->m_number << " | sub "
        << (cmd->m_subCmd != nullptr ? cmd->m_subCmd->m_number : -1);
    std::vector<std::string> names;
    std::vector<std::string> values;
    CHartCannedCmdMap::GetCannedCmdRqstParamNamesAndValues(*cmd, names, values);
    out << " | request " << DumpJoined(names) << " = " << DumpJoined(values);
    names.clear();
    values.clear();
    CHartCannedCmdMap::GetCannedCmdRspParamNamesAndValues(*cmd, names, values);
    out << " | response " << DumpJoined(names) << " = " << DumpJoined(values) << '\n';
}

// Loads one file into a fresh map, resolves it, then writes variables, commands, canned commands
// and structs in that order. Resolving comes before any reading, so the dump shows the finished
// definitions.
std::string LoadedDump(const std::string& path) {
    CHartCmdMap map;
    {
        CHartCmdXmlLoader loader(&map);
        loader.LoadXmlFile(path);
    }
    // The include list is reached through the class and not through a loader object, so it is
    // emptied here to keep the entries of this load out of the next file's load in the same
    // process.
    CHartCmdXmlLoader::GetIncludeList()->clear();
    map.ResolveLoadedDefinitions(false, false);
    std::ostringstream out;
    CHartVariableMap& variables = *map.GetVariableMap();
    std::vector<std::string> names;
    variables.GetSortListAllVarNames(names);
    for (const std::string& name : names) {
        // The names come from this same map, so each lookup is expected to succeed and is
        // dereferenced without a check.
        DumpVariable(out, *variables.FindVariableByName(name.c_str(), true));
    }
    DumpCommands(out, map, "");
    std::vector<std::string> canned;
    CHartCannedCmdMap& cannedMap = *map.GetCannedCmdMap();
    cannedMap.GetSortedListOfCmds(canned);
    out << "canned " << DumpJoined(canned) << '\n';
    for (const std::string& name : canned) {
        DumpCanned(out, cannedMap, name);
    }
    std::vector<std::string> structs;
    map.GetStructList(structs, false);
    for (const std::string& name : structs) {
        const std::vector<std::string>* members = map.GetVariableListForStruct(name);
        // A struct without a member list gives "-", one with an empty list gives nothing after the
        // bar.
        out << "struct " << name << " | " << (members != nullptr ? DumpJoined(*members) : "-") << '\n';
    }
    return out.str();
}

// A file that cannot be opened yields an empty string and no error of its own; the test turns that
// into its "no stored dump" failure.
std::string ReadStoredDump(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class ShippedDefinitionDump : public ::testing::TestWithParam<const char*> {};

TEST_P(ShippedDefinitionDump, LoadsExactlyWhatItLoadedBefore) {
    const std::filesystem::path source = std::filesystem::path(KV_DEVICE_SOURCES) / GetParam();
    const std::filesystem::path stored =
        std::filesystem::path(KV_DEFINITION_DUMPS) / (std::string(GetParam()) + ".dump");
    const std::string dump = LoadedDump(source.string());
    // Comes before the write below, so a load that read next to nothing stops here and cannot
    // replace a good stored dump.
    ASSERT_GT(dump.size(), 1000u) << "the load read almost nothing from " << source;
    const char* write = std::getenv("KV_WRITE_DEFINITION_DUMPS");
    // Only the exact value 1 stores a dump; any other value, such as 0 or true, leaves the files
    // alone.
    if (write != nullptr && std::string(write) == "1") {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the file is read back.
        std::ofstream(stored, std::ios::binary | std::ios::trunc) << dump;
    }
    // Read back even after a write, so a dump that could not be stored shows up as a missing or
    // differing file.
    const std::string expected = ReadStoredDump(stored);
    ASSERT_FALSE(expected.empty()) << "no stored dump " << stored;
    if (dump == expected) {
        return;
    }
    // The first line that differs says more than two long texts.
    std::istringstream got(dump);
    std::istringstream want(expected);
    std::string gotLine;
    std::string wantLine;
    int line = 0;
    while (true) {
        ++line;
        // Both streams are read before either result is tested, which keeps them on the same line
        // number.
        const bool moreGot = static_cast<bool>(std::getline(got, gotLine));
        const bool moreWant = static_cast<bool>(std::getline(want, wantLine));
        if (!moreGot && !moreWant) {
            break;
        }
        // Comparing the two flags as well catches a dump that has ended while the other still has
        // a blank line, where both texts are empty and would look equal.
        if (gotLine != wantLine || moreGot != moreWant) {
            FAIL() << "line " << line << "\n  loaded: " << gotLine << "\n  stored: " << wantLine
                   << "\n(after a deliberate change, KV_WRITE_DEFINITION_DUMPS=1 stores the dump "
                      "anew)";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedDefinitionDump,
                         ::testing::Values("KvUniversal.xml", "Kv6011.xml", "Kv6565.xml",
                                           "Kv65cc.xml", "Kv65cd.xml"),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in
                             // parameter names, so the name is cut at the first dot: "Kv6011.xml"
                             // becomes "Kv6011".
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

}  // namespace

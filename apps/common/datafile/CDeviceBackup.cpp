/*
 * Turns the variables of a variable map into "name = value" lines and sets them again from such a
 * file. Saving gathers the old file's header, an optional marker and the body into one string,
 * then hands it to the file replacement. Loading walks the file twice with the same line reader:
 * the first walk only tests names and values, the second updates the variables, so a refusal comes
 * before the first update. Both walks, and the public check, differ only in the callback that
 * receives the variable, its name and its value text.
 */
#include "datafile/CDeviceBackup.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <string_view>

#include "datafile/FileReplacement.h"
#include "datafile/KeyedDataFile.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartcmds/commands/CHartCmdMap.h"
#include "kv/hartcmds/variables/CHartVariableMap.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/platform/KvVariant.h"
#include "settings/FrameworkLog.h"

namespace kv::appkit {

namespace {

constexpr char kLineEnd[] = "\r\n";
constexpr char kBlanks[] = " \t";
constexpr char kHeaderSectionLine[] = "[TYPE]";

// The format needs exactly one %s, which receives the path. Control does not come back, so callers
// need no return after it.
[[noreturn]] void ThrowFileError(const char* format, const std::string& path) {
    CKvHartException error(kDataFileOpenError);
    error.Format(format, path.c_str());
    throw error;
}

// Blanks and tabs off both ends, and a CR off the end.
std::string Trimmed(const std::string& text) {
    std::string out = text;
    // The CR goes first because a blank in front of it would otherwise not be at the end: " Tag
    // \r" becomes " Tag " and then "Tag".
    while (!out.empty() && out.back() == '\r') {
        out.pop_back();
    }
    const std::size_t first = out.find_first_not_of(kBlanks);
    if (first == std::string::npos) {
        return {};
    }
    const std::size_t last = out.find_last_not_of(kBlanks);
    return out.substr(first, last - first + 1);
}

// A value after its '=': blanks and tabs off its start; off its end too unless it is a text,
// whose trailing blanks are part of it (a blank-filled tag saves and loads the same).
std::string ValueText(const std::string& raw, bool text) {
    // The raw text " AB  \r" gives "AB" for a number but "AB  " for a text variable. The CR
    // belongs to the line end and is removed in both cases.
    if (!text) {
        return Trimmed(raw);
    }
    std::string value = raw;
    while (!value.empty() && value.back() == '\r') {
        value.pop_back();
    }
    const std::size_t first = value.find_first_not_of(kBlanks);
    return first == std::string::npos ? std::string() : value.substr(first);
}

bool IsSection(const std::string& trimmed) {
    // The size test also keeps front() and back() from being called on an empty string.
    return trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']';
}

bool SameIgnoringCase(const std::string& trimmed, const char* section) {
    // Lengths must match too, so "[DATA]x" is not taken for "[DATA]". The casts are needed because
    // tolower is undefined for negative char values.
    return std::ranges::equal(trimmed, std::string_view(section), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    });
}

// The file's lines split at LF (a last line without LF included); empty when it cannot be read.
std::vector<std::string> ReadLines(std::ifstream& in) {
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

// The [TYPE] section of an existing file (its section line and keys), wherever it stands.
std::vector<std::string> HeaderLines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> header;
    bool inHeader = false;
    // A file that cannot be opened yields no lines, so a first save simply gets no header.
    for (const std::string& line : ReadLines(in)) {
        const std::string trimmed = Trimmed(line);
        if (IsSection(trimmed)) {
            // Each section line decides anew, so "[DATA]" or another section ends the copying and
            // its own line is not kept.
            inHeader = SameIgnoringCase(trimmed, kHeaderSectionLine);
        }
        if (inHeader && !trimmed.empty()) {
            header.push_back(Trimmed(line));
        }
    }
    return header;
}

// The variable takes the text: its type's check, and its range's while range checks are on
// (with them off, IsValueOutOfRange is the type's check).
bool TakesValue(CKvHartVariable& variable, const char* text) {
    if (!variable.IsRangeCheckEnabled()) {
        return !variable.IsValueOutOfRange(text);
    }
    if (variable.IsValueOutOfRange(text)) {
        return false;
    }
    // In-range text has passed the range test only. The same call with range checks off tests the
    // type, after which the setting is put back to on, as it was on entry.
    variable.EnableRangeCheck(false);
    const bool typed = !variable.IsValueOutOfRange(text);
    variable.EnableRangeCheck(true);
    return typed;
}

}  // namespace

std::vector<std::string> DeviceBackupOptions::DefaultLeaveOut() {
    return {"user_password", "join_key_1", "join_key_2", "join_key_3", "join_key_4"};
}

std::vector<std::string> DeviceBackupOptions::ConnectedIdentity() {
    return {"MfgID", "DeviceType", "DeviceID", "CmdRev", "TxRev", "SWRev", "HWRev",
            "PollingAddress"};
}

std::vector<std::string> RestoreRequestNames(CHartCmdMap& map,
                                             std::span<const RestoreCommand> commands,
                                             std::span<const std::string> canned,
                                             std::span<const std::string_view> except) {
    // Both loops collect into this one list, so a variable used by several requests may turn up
    // more than once; the search in names below keeps its first place only.
    std::vector<CKvHartVariable*> variables;
    for (const RestoreCommand& command : commands) {
        map.GetRqstVariablesFor(command.command, command.sub, variables);
    }
    for (const std::string& name : canned) {
        map.GetRqstVariablesForCannedCmd(name, variables);
    }
    std::vector<std::string> names;
    for (const CKvHartVariable* variable : variables) {
        const std::string name = variable->Name();
        // A value the program does not hold cannot be sent unless the file brings it: the
        // request fails before it goes out, so the file need not hold it.
        if (variable->IsInitialized() && std::ranges::find(names, name) == names.end() &&
            std::ranges::find(except, std::string_view(name)) == except.end()) {
            names.push_back(name);
        }
    }
    return names;
}

CDeviceBackup::CDeviceBackup(CHartVariableMap& map, DeviceBackupOptions options)
    : m_map(map), m_options(std::move(options)) {}

bool CDeviceBackup::Listed(const std::vector<std::string>& names, const std::string& name) const {
    return std::ranges::any_of(names, [&](const std::string& listed) {
        return m_options.caseFreeNames ? SameIgnoringCase(listed, name.c_str()) : listed == name;
    });
}

bool CDeviceBackup::LeftOut(const std::string& name) const {
    // The comparison is exact even with caseFreeNames, so names to leave out must be spelled as
    // the map lists them.
    return std::ranges::find(m_options.leaveOut, name) != m_options.leaveOut.end();
}

std::vector<std::string> CDeviceBackup::BodyLines() {
    std::vector<std::string> names;
    m_map.GetSortListAllVarNames(names);
    std::vector<std::string> lines;
    for (const std::string& name : names) {
        // The lookup passes false and tests for null, where the loading code passes true and
        // relies on an exception for an unknown name.
        const CKvHartVariable* variable = m_map.FindVariableByName(name.c_str(), false);
        if (variable != nullptr && variable->IsInitialized() && !LeftOut(name)) {
            lines.push_back(name + " = " + variable->AsString(nullptr));
        }
    }
    return lines;
}

void CDeviceBackup::SaveToFile(const std::string& path, bool rethrow) {
    try {
        Save(path);
    } catch (const CKvDbException&) {
        if (rethrow) {
            throw;
        }
    }
}

void CDeviceBackup::Save(const std::string& path) {
    // The whole text is built before the file is truncated, so a failed read of the variables
    // leaves the old file as it was.
    std::string text;
    // The header comes from the very file about to be replaced, so it has to be read before the
    // write below.
    for (const std::string& line : HeaderLines(path)) {
        text += line + kLineEnd;
    }
    if (m_options.dataMarker) {
        text += std::string(kDataSection) + kLineEnd;
    }
    for (const std::string& line : BodyLines()) {
        text += line + kLineEnd;
    }
    try {
        WriteWholeFile(std::filesystem::absolute(path), text);
    } catch (const DataFileWriteError&) {
        std::error_code error;
        // This overload of exists reports trouble through the error code instead of throwing, so
        // the file error is still the one raised. Whether a file is there now only selects the
        // wording.
        ThrowFileError(std::filesystem::exists(path, error)
                           ? "Could not write the file %s; the old file is kept"
                           : "Could not open the file %s for output",
                       path);
    }
}

DataFileLoad CDeviceBackup::LoadFromFile(const std::string& path, bool rethrow) {
    try {
        return Load(path);
    } catch (const CKvDbException&) {
        if (rethrow) {
            throw;
        }
    }
    // A held-back failure returns a default result with applied at 0, which looks the same as a
    // file without variable lines. Callers that must tell them apart need rethrow.
    return {};
}

void CDeviceBackup::CheckWhole(const std::string& path) {
    DataFileFaults faults;
    CheckDataFileWhole(path, faults, false);
    std::vector<std::string> seen;
    // The callback always returns true, so bad values are collected over the whole walk and
    // reported together. An unknown name is different: its lookup throws out of the walk at once.
    // Names are recorded before their value is judged, so a name with a bad value is not also
    // reported as missing.
    Walk(path, [&](CKvHartVariable& variable, const std::string& name,
                                               const std::string& value) {
        seen.push_back(name);
        if (value.empty() && variable.GetVariantType() == VT_BSTR) {
            return true;  // an empty text is one a text variable takes
        }
        if (!TakesValue(variable, value.c_str())) {
            faults.faults.push_back("The value \"" + value + "\" of " + name +
                                    " is not one the device takes.");
        }
        return true;
    });
    for (const std::string& name : m_options.required) {
        if (!Listed(seen, name)) {
            faults.missing.push_back(name);
        }
    }
    if (!faults.Whole()) {
        CKvHartException error(kDataFileRefusedError);
        // The fault text goes in as an argument because it quotes values from the file, and a
        // percent sign there would otherwise be read as a format.
        error.Format("%s", faults.Text(path).c_str());
        throw error;
    }
}

DataFileLoad CDeviceBackup::Load(const std::string& path) {
    // Must stay ahead of the walk below, which updates variables line by line and has no way to
    // undo them.
    CheckWhole(path);
    return Walk(path, [this](CKvHartVariable& variable, const std::string& name,
                             const std::string& value) {
        // A kept name still returns true, so its line counts in applied although the variable is
        // untouched.
        if (!Listed(m_options.keep, name)) {
            variable.Update(value.c_str());
        }
        return true;
    });
}

bool CDeviceBackup::CheckFile(const std::string& path, const LineCheck& check) {
    // A file with no variable lines also gives true, since nothing in it was refused.
    return !Walk(path, check).stopped;
}

DataFileLoad CDeviceBackup::Walk(const std::string& path, const LineCheck& visit) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ThrowFileError("Could not open the file %s for input", path);
    }
    enum class Place { Start, Header, Body };
    // The first line that is neither blank nor too long decides the form: "[DATA]" or a variable
    // line starts the body, any other section starts a header. Header lines are dropped until
    // "[DATA]", so keys such as those under "[TYPE]" are not looked up as variables.
    Place place = Place::Start;
    DataFileLoad load;
    const std::vector<std::string> lines = ReadLines(in);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The size still includes the CR, since the file is read in binary: 1021 characters plus
        // CR make 1022 and pass, 1022 plus CR make 1023 and are skipped.
        if (lines[i].size() > kMaxDataFileLine) {
            kv::devframework::FrameworkLog(kLogWarn, "%s line %zu is longer than %zu characters; skipped",
                                           path.c_str(), i + 1, kMaxDataFileLine);
            load.longLines.push_back(i + 1);
            continue;
        }
        const std::string trimmed = Trimmed(lines[i]);
        if (trimmed.empty()) {
            continue;
        }
        const bool data = SameIgnoringCase(trimmed, kDataSection);
        if (place == Place::Header) {
            place = data ? Place::Body : Place::Header;
            continue;
        }
        if (data) {
            // Only applied lines count here. After passed-over lines alone, applied is still 0 and
            // the marker opens the body instead of ending the load.
            if (load.applied > 0) {
                load.endedAtDataSection = true;
                break;
            }
            place = Place::Body;
            continue;
        }
        // Sections are recognised only at the start. Within the body, a section line other than
        // "[DATA]" goes on to the name lookup like any other line.
        if (place == Place::Start && IsSection(trimmed)) {
            place = Place::Header;
            continue;
        }
        place = Place::Body;
        switch (VisitLine(lines[i], visit)) {
            case LineOutcome::Applied:
                ++load.applied;
                break;
            case LineOutcome::Stop:
                load.stopped = true;
                return load;
            case LineOutcome::Skipped:
                break;
        }
    }
    return load;
}

CDeviceBackup::LineOutcome CDeviceBackup::VisitLine(const std::string& line,
                                                    const LineCheck& visit) {
    const std::size_t equals = line.find('=');
    // Without an '=' the find gives npos and substr returns the whole line as the name. "Tag =
    // A=B" gives the name "Tag" and leaves " A=B" for the value.
    const std::string name = Trimmed(line.substr(0, equals));
    if (name.empty() ||
        std::ranges::find(m_options.passOver, name) != m_options.passOver.end()) {
        return LineOutcome::Skipped;
    }
    // The lookup comes before the test for '=', so a stray word that names no variable raises an
    // error, while a variable's bare name is skipped. The variable's type is also needed to trim
    // the value.
    CKvHartVariable& variable = VariableNamed(name);
    if (equals == std::string::npos) {
        return LineOutcome::Skipped;
    }
    const std::string value =
        ValueText(line.substr(equals + 1), variable.GetVariantType() == VT_BSTR);
    return visit(variable, name, value) ? LineOutcome::Applied : LineOutcome::Stop;
}

CKvHartVariable& CDeviceBackup::VariableNamed(const std::string& name) {
    // The exact spelling wins; the listed names are searched only when it finds nothing, and the
    // first match in list order is taken.
    if (m_options.caseFreeNames && m_map.FindVariableByName(name.c_str(), false) == nullptr) {
        if (m_sortedNames.empty()) {
            m_map.GetSortListAllVarNames(m_sortedNames);
        }
        for (const std::string& candidate : m_sortedNames) {
            if (SameIgnoringCase(candidate, name.c_str())) {
                return *m_map.FindVariableByName(candidate.c_str(), true);
            }
        }
    }
    // Passing true makes an unknown name raise an exception, which is what allows the result to be
    // dereferenced without a null test.
    return *m_map.FindVariableByName(name.c_str(), true);
}

}  // namespace kv::appkit

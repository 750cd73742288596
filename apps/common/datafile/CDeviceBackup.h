#pragma once
// The device data file: a [TYPE] header (WriteDumpHeader), a "[DATA]" line, then one
// "name = value" line per initialised variable of the current variable map, in byte order of the
// names, lines ended by CR LF. The same file is an INI file, so [DATA] keys such as
// "DeviceType" read back through the profile functions.
//
// The reader takes the newer form and the bare body of the older one (no header, no marker): a
// leading section other than [DATA] is passed over up to its "[DATA]" line; a "[DATA]" line
// after variable lines ends the load (a profile write appended that section to an older file).
// A line splits at its first '=' only, so values may hold '='. Lines longer than
// kMaxDataFileLine are logged and skipped; the load goes on.
//
// A load reads and checks the whole file before it sets anything: a last line without its line
// end (a file cut short), a value its variable does not take (not of its type, or outside its
// range), a name that is no variable, or a required name the file lacks refuses the file, and
// every variable keeps its value. The save writes a temporary file beside the target and renames
// it over the target, so a failed write leaves the old file whole.
//
// Not thread-safe: one load or save at a time, on the thread that owns the variable map.

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <vector>

class CHartCmdMap;
class CHartVariableMap;
class CKvHartVariable;

namespace kv::appkit {

inline constexpr std::size_t kMaxDataFileLine = 1022;
inline constexpr int kDataFileOpenError = 10023;
inline constexpr int kDataFileRefusedError = 10024;
inline constexpr char kDataSection[] = "[DATA]";

struct DeviceBackupOptions {
    // Variables the writer never writes: secrets by default; a program adds its own (a build
    // date that must not travel to another device).
    std::vector<std::string> leaveOut = DefaultLeaveOut();
    // [DATA] keys a program writes beside the variables (no variable carries their name); the
    // reader passes over them.
    std::vector<std::string> passOver;
    // False: the writer starts the body without the "[DATA]" line (a file of the older form).
    bool dataMarker = true;
    // True: a name that differs from a variable's only in case names that variable (a
    // hand-edited "swrev"); without it names are exact.
    bool caseFreeNames = false;
    // Names the file must hold: the variables a restore writes. A file without one is refused.
    std::vector<std::string> required;
    // Names a load does not set (the connected device's identity while online): the file's
    // values are checked, the variables keep theirs.
    std::vector<std::string> keep;

    static std::vector<std::string> DefaultLeaveOut();
    // The connected device's identity: manufacturer, device type, device ID (the long address's
    // parts), revisions and polling address. An online load keeps them.
    static std::vector<std::string> ConnectedIdentity();
};

// A command a restore writes; sub -1: none.
struct RestoreCommand {
    int command;
    int sub = -1;
};

// The variables the requests of `commands` and of the canned commands `canned` are made of, in
// the order first met, without `except` (the values the restore sets itself) and without those
// the program holds no value of (their request fails before it goes out unless the file brings
// them): the names a file must hold for the restore to write them.
std::vector<std::string> RestoreRequestNames(CHartCmdMap& map,
                                             std::span<const RestoreCommand> commands,
                                             std::span<const std::string> canned,
                                             std::span<const std::string_view> except);

// What a load found besides the variables it set.
struct DataFileLoad {
    std::size_t applied = 0;                // variable lines given to their variables
    std::vector<std::size_t> longLines;     // 1-based numbers of lines skipped as too long
    bool endedAtDataSection = false;        // a "[DATA]" line after the variables ended it
    bool stopped = false;                   // a check refused a line (CheckFile)
};

class CDeviceBackup {
public:
    // `map` must outlive the object.
    explicit CDeviceBackup(CHartVariableMap& map, DeviceBackupOptions options = {});

    // Writes the file, keeping a [TYPE] section the file already starts with. An unopenable
    // path raises CKvHartException 10023 "Could not open the file %s for output". Other errors
    // reach the caller only with `rethrow`.
    void SaveToFile(const std::string& path, bool rethrow);
    // Checks the whole file, then sets the variables from its lines in order. A name that is no
    // variable raises CKvHartException 10003, a file that is not whole 10024 (naming the file,
    // the missing names and the bad values), an unopenable path 10023 "Could not open the file
    // %s for input"; on each nothing is set. Errors reach the caller only with `rethrow`.
    DataFileLoad LoadFromFile(const std::string& path, bool rethrow);

    // A line of the file with its variable, its name as written and its value text; false stops
    // the walk.
    using LineCheck = std::function<bool(CKvHartVariable& variable, const std::string& name,
                                         const std::string& value)>;
    // Reads the file as LoadFromFile does without setting anything: every name is looked up
    // (a name that is no variable raises CKvHartException 10003, an unopenable path 10023) and
    // given to `check`. False when `check` refused a line (the walk stops there).
    bool CheckFile(const std::string& path, const LineCheck& check);

    // The body lines the writer would write, without line ends.
    std::vector<std::string> BodyLines();

private:
    void Save(const std::string& path);
    enum class LineOutcome { Applied, Skipped, Stop };

    DataFileLoad Load(const std::string& path);
    // Throws kDataFileRefusedError when the file is not whole.
    void CheckWhole(const std::string& path);
    DataFileLoad Walk(const std::string& path, const LineCheck& visit);
    LineOutcome VisitLine(const std::string& line, const LineCheck& visit);
    // The variable of a name from the file; raises CKvHartException 10003 when none.
    CKvHartVariable& VariableNamed(const std::string& name);
    bool LeftOut(const std::string& name) const;
    // `name` is in `names` (in any case with caseFreeNames).
    bool Listed(const std::vector<std::string>& names, const std::string& name) const;

    CHartVariableMap& m_map;
    DeviceBackupOptions m_options;
    // The map's names for the case-free lookup, listed once at the first name not found as written.
    std::vector<std::string> m_sortedNames;
};

}  // namespace kv::appkit

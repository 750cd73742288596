#pragma once
// Reads device-definition files (plain ".xml" or scrambled ".kvx") into a command map, its
// variable map and its canned-command map. One loader serves one file: make it on the map,
// call LoadXmlFile once, destroy it. Included files are read by nested loaders into the same
// maps.
//
// The loader leaves the cloned, calculated, update and bit-enum definitions and the structs for
// the maps' resolution passes; run them after the last LoadXmlFile on a map
// (CHartCmdMap::ResolveLoadedDefinitions runs them in their required order).
//
// Errors are CKvXmlException values (CKvWlqException 10201 for an include folder that cannot
// be reached), logged at ERROR where raised; the exception's file name is the innermost file
// whose sections were being read. Exceptions of the maps (CKvHartException) pass unchanged.
//
// Relative include paths resolve against the folder of the including file; the process's
// current folder is never changed.
//
// Threading: the static switches, the nesting count and the include list are process-wide and
// unguarded: load from one thread at a time.

#include <memory>
#include <string>
#include <vector>

class CHartCmdMap;
class CHartVariableMap;
class CKvxFile;

namespace pugi {
class xml_document;
class xml_node;
}  // namespace pugi

class CHartCmdXmlLoader {
public:
    // Deepest nesting of live loaders a load may reach.
    static constexpr int kNestedLimit = 10;

    // A loader that only counts among the live loaders: LoadXmlFile on it raises KvComError
    // (E_POINTER, no document).
    CHartCmdXmlLoader();
    explicit CHartCmdXmlLoader(CHartCmdMap* cmdMap);
    virtual ~CHartCmdXmlLoader();
    // A copy shares the parsed document.
    CHartCmdXmlLoader(const CHartCmdXmlLoader& other);
    CHartCmdXmlLoader& operator=(const CHartCmdXmlLoader& other);

    // Loads one file by its extension: "xml" plain, "kvx" scrambled (exact, lower case).
    void LoadXmlFile(const std::string& path);
    // Parses the scrambled container that file names (its first match).
    void LoadKvxFile(CKvxFile& file);

    // Section readers, each on its section element; LoadXmlFile dispatches to them.
    void LoadIncludes(const pugi::xml_node& section);
    void LoadVariables(const pugi::xml_node& section);
    void LoadStructs(const pugi::xml_node& section);
    void LoadVarArrays(const pugi::xml_node& section);
    void LoadCmds(const pugi::xml_node& section);
    void LoadCannedCmds(const pugi::xml_node& section);
    void LoadCmdSequences(const pugi::xml_node& section, bool updateSequences);
    void LoadClonedVariables(const pugi::xml_node& section);
    void LoadUpdateVariables(const pugi::xml_node& section);
    void LoadBitVariables(const pugi::xml_node& section);
    void LoadBitArrays(const pugi::xml_node& section);
    void LoadBitEnums(const pugi::xml_node& section);
    void LoadClonedBitArrays(const pugi::xml_node& section);
    void LoadIndexedVarArrays(const pugi::xml_node& section);
    void LoadCalculateVariables(const pugi::xml_node& section);

    const std::string& GetTitle() const { return m_title; }
    const std::string& GetVersion() const { return m_version; }
    const std::string& GetFileName() const { return m_fileName; }
    bool IsScrambled() const { return m_scrambled; }
    CHartCmdMap* GetCmdMap() const { return m_cmdMap; }

    // The program's folder followed by "/Devices".
    static std::string GetDefaultConfigFolder();
    // Full path of every plain file loaded, in load order; never cleared.
    static std::vector<std::string>* GetIncludeList();
    // True: a second definition of a variable name or command number is an error (10108,
    // 10109) instead of a replacement.
    static void SetDupVarNameExcept(bool on);
    // True: the errors 10108 and 10109 of an add skip the element.
    static void SetIgnoreErrors(bool on);
    static bool GetDupVarNameExcept();
    static bool GetIgnoreErrors();
    // Code of the last CKvXmlException caught at an add, skipped or not; never reset.
    static long GetLastError();
    // Loaders alive in the process.
    static int GetNestedCount();

private:
    friend class CXmlHartCmdInfo;

    // Loads the commands of a "SubCommands" element into this loader's (sub-command) map.
    void ReadCommandsOf(const pugi::xml_node& subCommands, const std::string& fileName);
    // The folder relative includes of this file resolve against ("" = the current folder).
    std::string IncludeBaseFolder() const;
    // Runs add; a CKvXmlException of code skipCode is recorded and, under the ignore switch,
    // logged and skipped. Other codes are recorded and thrown on.
    template <class Add>
    void GuardedAdd(int skipCode, Add&& add);

    std::string m_title;
    std::string m_version;
    CHartCmdMap* m_cmdMap = nullptr;
    CHartVariableMap* m_varMap = nullptr;
    std::string m_fileName;
    std::shared_ptr<pugi::xml_document> m_document;
    bool m_scrambled = false;
};

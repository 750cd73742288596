/*
 * Reads a HART definition document, plain or scrambled, and fills a command map and its variable
 * map from it. LoadXmlFile gets the text into the pugixml document, finds the root and hands each
 * section, in document order, to the method for its name. Those methods let a reader turn each
 * element into an object and then give it to a map. LoadIncludes does the same for other files
 * through nested loaders that share the map. Error settings, the last error, the include list and
 * the nesting counts are process-wide, so they reach across nested loaders.
 */
#include "kv/hartcmds/commands/CHartCmdXmlLoader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <pugixml.hpp>

#include "definitions/CStream2.h"
#include "definitions/CXmlHart.h"
#include "definitions/CXmlHartBitArrayVariable.h"
#include "definitions/CXmlHartBitVariable.h"
#include "definitions/CXmlHartCannedCmdInfo.h"
#include "definitions/CXmlHartClonedBitArray.h"
#include "definitions/CXmlHartClonedVariable.h"
#include "definitions/CXmlHartClonedVariableCalc.h"
#include "definitions/CXmlHartCmdInfo.h"
#include "definitions/CXmlHartCmdSequence.h"
#include "definitions/CXmlHartStruct.h"
#include "definitions/CXmlHartUpdateBitEnumVariable.h"
#include "definitions/CXmlHartUpdateVariable.h"
#include "definitions/CXmlHartVariable.h"
#include "definitions/DefinitionErrors.h"
#include "kv/hartcmds/commands/CHartCannedCmdMap.h"
#include "kv/hartcmds/commands/CHartCmdInfo.h"
#include "kv/hartcmds/commands/CHartCmdMap.h"
#include "kv/hartcmds/commands/CKvxFile.h"
#include "kv/hartcmds/support/CKvLogging.h"
#include "kv/hartcmds/support/CKvWlqException.h"
#include "kv/hartcmds/support/CKvXmlException.h"
#include "kv/hartcmds/support/CMutexLock.h"
#include "kv/hartcmds/support/RaiseLogged.h"
#include "kv/hartcmds/variables/CHartVariableMap.h"
#include "kv/hartcmds/variables/CKvBitArrayVariable.h"
#include "kv/hartcmds/variables/CKvHartArrayVariable.h"
#include "kv/hartcmds/variables/CKvHartBitVariable.h"
#include "kv/hartcmds/variables/CKvHartIndexedArrayVariable.h"
#include "kv/hartcmds/variables/CKvHartVariableEnum.h"
#include "kv/platform/KvComError.h"
#include "kv/platform/Paths.h"
#include "variables/VariableArena.h"

using kv::hartcmds::DefinitionLog;
using kv::hartcmds::RaiseXmlError;

namespace {

// Process-wide load state; loads run on one thread at a time.
bool c_dupVarNameExcept = false;
// When set, GuardedAdd swallows the one error code its caller names; other errors still end the
// load.
bool c_ignoreCertainErrors = false;
// Number of loader objects alive. Each include being read holds one more loader, so this doubles
// as the include depth that LoadXmlFile checks.
int c_nestedCount = 0;
// Code of the latest CKvXmlException that GuardedAdd caught, whether swallowed or passed on. A
// load that succeeds does not set it back to 0.
long c_lastError = 0;
int c_subCommandDepth = 0;  // "SubCommands" elements being read, one inside the other

std::vector<std::string>& IncludeList() {
    static std::vector<std::string> list;
    return list;
}

// Bytes handed to the parser per read of a container.
constexpr std::uint32_t kReadChunk = 64 * 1024;

constexpr unsigned kParseOptions = pugi::parse_default;

std::string CurrentFolder() {
    std::error_code error;
    const auto folder = std::filesystem::current_path(error);
    return error ? std::string() : folder.string();
}

// folder + "/" + name, without doubling a folder's trailing "/".
std::string JoinPath(const std::string& folder, const std::string& name) {
    std::string path;
    path.reserve(folder.size() + 1 + name.size());
    path.append(folder);
    // An empty folder gets the slash too, so JoinPath("", "a.xml") is "/a.xml", a path in the root
    // folder. LoadIncludes therefore tests for an empty folder before it joins.
    if (path.empty() || path.back() != '/') {
        path.push_back('/');
    }
    path.append(name);
    return path;
}

bool IsElement(const pugi::xml_node& node, const char* name) {
    return node.type() == pugi::node_element && std::strcmp(node.name(), name) == 0;
}

}  // namespace

// Leaves the loader without a map or a document, so LoadXmlFile refuses to run on it. It is
// counted all the same, because the destructor takes one off for each loader.
CHartCmdXmlLoader::CHartCmdXmlLoader() {
    ++c_nestedCount;
}

CHartCmdXmlLoader::CHartCmdXmlLoader(CHartCmdMap* cmdMap)
    : m_cmdMap(cmdMap), m_document(std::make_shared<pugi::xml_document>()) {
    if (cmdMap == nullptr) {
        throw KvComError(E_POINTER, "No command map to load into");
    }
    m_varMap = cmdMap->GetVariableMap();
    // Counted last: a constructor that throws runs no destructor, so an earlier increment would
    // never be taken back.
    ++c_nestedCount;
}

CHartCmdXmlLoader::~CHartCmdXmlLoader() {
    --c_nestedCount;
}

// The copy shares the parsed document instead of duplicating it, so loading a file through either
// loader replaces the tree for both. It counts as a further live loader, to match its own
// destructor.
CHartCmdXmlLoader::CHartCmdXmlLoader(const CHartCmdXmlLoader& other)
    : m_title(other.m_title),
      m_version(other.m_version),
      m_cmdMap(other.m_cmdMap),
      m_varMap(other.m_varMap),
      m_fileName(other.m_fileName),
      m_document(other.m_document),
      m_scrambled(other.m_scrambled) {
    ++c_nestedCount;
}

// Shares the document as the copy constructor does, but leaves the nesting count alone, because
// this loader was counted when it was built.
CHartCmdXmlLoader& CHartCmdXmlLoader::operator=(const CHartCmdXmlLoader& other) {
    if (this != &other) {
        m_title = other.m_title;
        m_version = other.m_version;
        m_cmdMap = other.m_cmdMap;
        m_varMap = other.m_varMap;
        m_fileName = other.m_fileName;
        m_document = other.m_document;
        m_scrambled = other.m_scrambled;
    }
    return *this;
}

std::string CHartCmdXmlLoader::GetDefaultConfigFolder() {
    return (kv::platform::ProgramFolder() / "Devices").string();
}

// Hands out the process-wide list itself, so changes by the caller are seen by later loads. Loads
// only append to it, and a file loaded twice appears twice.
std::vector<std::string>* CHartCmdXmlLoader::GetIncludeList() {
    return &IncludeList();
}

void CHartCmdXmlLoader::SetDupVarNameExcept(bool on) {
    c_dupVarNameExcept = on;
}

void CHartCmdXmlLoader::SetIgnoreErrors(bool on) {
    c_ignoreCertainErrors = on;
}

bool CHartCmdXmlLoader::GetDupVarNameExcept() {
    return c_dupVarNameExcept;
}

bool CHartCmdXmlLoader::GetIgnoreErrors() {
    return c_ignoreCertainErrors;
}

long CHartCmdXmlLoader::GetLastError() {
    return c_lastError;
}

int CHartCmdXmlLoader::GetNestedCount() {
    return c_nestedCount;
}

// Folder part of the file being loaded, against which LoadIncludes resolves relative names:
// "/opt/dev/main.xml" gives "/opt/dev". A bare "main.xml" gives an empty string, which leaves the
// includes relative to the process's current folder.
std::string CHartCmdXmlLoader::IncludeBaseFolder() const {
    const std::size_t slash = m_fileName.find_last_of('/');
    if (slash == std::string::npos) {
        return {};
    }
    // "/x.xml" lives in the root folder.
    return slash == 0 ? std::string("/") : m_fileName.substr(0, slash);
}

// Runs one element's additions to the maps and decides whether a failure ends the load. Only a
// CKvXmlException whose code equals skipCode can be swallowed, and only while errors are being
// ignored; the load then goes on with the next element. The steps in add run in order, so a throw
// from one skips those after it.
template <class Add>
void CHartCmdXmlLoader::GuardedAdd(int skipCode, Add&& add) {
    try {
        add();
    } catch (const CKvXmlException& error) {
        c_lastError = error.GetErrorCode();
        if (!c_ignoreCertainErrors || error.GetErrorCode() != skipCode) {
            throw;
        }
        DefinitionLog().Log(kLogError, "Error detected in file %s", m_fileName.c_str());
    }
}

void CHartCmdXmlLoader::LoadXmlFile(const std::string& path) {
    // The variables of the file (and of what it includes) share blocks of memory.
    const kv::hartcmds::VariableArena::Scope arena;
    // Set before any section is read: GuardedAdd logs this name, IncludeBaseFolder derives the
    // include folder from it, and the command readers are given it.
    m_fileName = path;
    DefinitionLog().Log(kLogInfo3, "Begin Loading File %s", path.c_str());
    if (m_document == nullptr) {
        throw KvComError(E_POINTER, "The loader has no XML document");
    }
    // The count includes this loader. A file that includes itself is stopped here with 10103
    // instead of recursing until the stack runs out.
    if (c_nestedCount > kNestedLimit) {
        kv::hartcmds::RaiseXmlErrorUnlogged(
            10103, "Including file %s would exceed the nested limit", path.c_str());
    }
    CKvxFile file(path);
    const int type = file.GetFileType();
    if (type == CKvxFile::kPlainXml) {
        std::string fullPath = path;
        // Only a bare name is completed with the current folder: "a.xml" read in "/opt" is listed
        // as "/opt/a.xml". A path that has a slash is listed as it was given, even if it is
        // relative. The entry is made before parsing, so a file that fails to load is listed as
        // well.
        if (path.find('/') == std::string::npos) {
            fullPath = JoinPath(CurrentFolder(), path);
        }
        IncludeList().push_back(fullPath);
        // Only a regular file is parsed: a folder that carries the name would make the parser
        // size its buffer from a meaningless length.
        struct stat info {};
        const bool regular = ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
        // A default xml_parse_result counts as a failure, so a path that is missing or not a
        // regular file ends in the same 10101 as one that does not parse.
        const pugi::xml_parse_result result =
            regular ? m_document->load_file(path.c_str(), kParseOptions) : pugi::xml_parse_result{};
        if (!result) {
            RaiseXmlError(10101, "Could not load %s", path.c_str());
        }
    } else if (type == CKvxFile::kScrambled) {
        // Must be set before the sections are read, because LoadIncludes uses it to choose the
        // extension of the included files.
        m_scrambled = true;
        LoadKvxFile(file);
    } else {
        RaiseXmlError(10101, "Extension not supported for %s", path.c_str());
    }

    const pugi::xml_node root = m_document->child("HART");
    if (!root) {
        RaiseXmlError(10102, "Could not find the root node, 'HART'");
    }
    CXmlHart rootReader(root);
    m_title = rootReader.GetAttribute("Title", false);
    m_version = rootReader.GetAttribute("Version", false);

    using Section = void (CHartCmdXmlLoader::*)(const pugi::xml_node&);
    struct SectionEntry {
        const char* name;
        Section load;
    };
    // Maps an element name to the method that loads it. A new section needs a row here, and its
    // method must take just the section node.
    static constexpr SectionEntry kSections[] = {
        {"Include", &CHartCmdXmlLoader::LoadIncludes},
        {"Variables", &CHartCmdXmlLoader::LoadVariables},
        {"Structs", &CHartCmdXmlLoader::LoadStructs},
        {"Commands", &CHartCmdXmlLoader::LoadCmds},
        {"CannedCommands", &CHartCmdXmlLoader::LoadCannedCmds},
        {"ClonedVariables", &CHartCmdXmlLoader::LoadClonedVariables},
        {"UpdateVariables", &CHartCmdXmlLoader::LoadUpdateVariables},
        {"VarArrays", &CHartCmdXmlLoader::LoadVarArrays},
        {"BitArrays", &CHartCmdXmlLoader::LoadBitArrays},
        {"BitVariables", &CHartCmdXmlLoader::LoadBitVariables},
        {"BitEnums", &CHartCmdXmlLoader::LoadBitEnums},
        {"ClonedBitArrays", &CHartCmdXmlLoader::LoadClonedBitArrays},
        {"IndexedVarArrays", &CHartCmdXmlLoader::LoadIndexedVarArrays},
        {"CalculateVariables", &CHartCmdXmlLoader::LoadCalculateVariables},
    };
    try {
        // Sections are taken in the order they stand in the file, so an Include placed first has
        // filled the maps before the sections below it are read.
        for (const pugi::xml_node& section : root.children()) {
            if (section.type() != pugi::node_element) {
                continue;
            }
            const char* name = section.name();
            // The two kinds of sequence share one method that takes an extra flag, so they do not
            // fit the table's signature.
            if (std::strcmp(name, "Sequences") == 0) {
                LoadCmdSequences(section, false);
                continue;
            }
            if (std::strcmp(name, "UpdateSequences") == 0) {
                LoadCmdSequences(section, true);
                continue;
            }
            // An element whose name matches no row is passed over without an error or a log entry.
            for (const SectionEntry& entry : kSections) {
                if (std::strcmp(name, entry.name) == 0) {
                    (this->*entry.load)(section);
                    break;
                }
            }
        }
    } catch (CKvXmlException& error) {
        // The first loader to catch the error here stamps its path on it. Loaders further out find
        // a name already set and leave it, so the error keeps that name however deep the includes
        // go. Catching by reference matters: the bare throw passes on the same, changed object.
        if (error.GetFileName().empty()) {
            DefinitionLog().Log(kLogError, "Exception Loading File %s", path.c_str());
            error.SetFileName(path);
        } else {
            DefinitionLog().Log(kLogInfo3, "End Loading File %s", path.c_str());
        }
        throw;
    }
    DefinitionLog().Log(kLogInfo3, "End Loading File %s", path.c_str());
}

void CHartCmdXmlLoader::LoadKvxFile(CKvxFile& file) {
    const std::string& path = file.GetPath();
    if (m_document == nullptr) {
        const KvComError error(E_POINTER, "The loader has no XML document");
        RaiseXmlError(10101, "COM error %x occurred: %s", static_cast<unsigned>(error.Error()),
                      error.Description().c_str());
    }
    std::ifstream stream;
    if (!file.OpenNext(stream).has_value()) {
        RaiseXmlError(10101, "Could not find file %s", path.c_str());
    }
    CStream2 reader;
    reader.Attach(stream);
    std::string document;
    std::uint32_t got = 0;
    // Each round grows the text by a full chunk, reads into the new space and trims what was not
    // filled. With 66536 bytes in all, the first read could keep 65536, the second 1000, and the
    // third gets 0, which ends the loop with the text at its exact length.
    do {
        const std::size_t used = document.size();
        document.resize(used + kReadChunk);
        const HRESULT hr = reader.Read(document.data() + used, kReadChunk, &got);
        document.resize(used + (hr == S_OK ? got : 0));
        if (hr != S_OK) {
            break;
        }
    } while (got != 0);
    // load_buffer works on its own copy of the text, so the local string may go away while the
    // tree lives on.
    const pugi::xml_parse_result result =
        m_document->load_buffer(document.data(), document.size(), kParseOptions);
    if (!result) {
        RaiseXmlError(10101,
                      "File %s is corrupt.  (hresult=%x\nYou may have to reinstall the application",
                      path.c_str(), static_cast<unsigned>(E_FAIL));
    }
    // Asked only after the read loop, once the bytes have passed through the reader. A file can
    // parse and still fail here; the message without an hresult tells this case from a parse
    // failure.
    if (!reader.IsSumValid()) {
        RaiseXmlError(10101, "File %s is corrupt.\nYou may have to reinstall the application",
                      path.c_str());
    }
}

void CHartCmdXmlLoader::LoadIncludes(const pugi::xml_node& section) {
    DefinitionLog().Log(kLogInfo3, "Begin Processing Includes");
    const std::string base = IncludeBaseFolder();
    for (const pugi::xml_node& child : section.children("FileName")) {
        const std::string text = CXmlHart::ElementText(child);
        const std::size_t slash = text.find_last_of('/');
        std::string folder = slash == std::string::npos ? std::string() : text.substr(0, slash);
        std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
        // Starts again from the base for each include, so a folder named by one entry does not
        // carry over to the next.
        std::string resolved = base;
        if (slash != std::string::npos) {
            // Three cases: "/a.xml" has an empty folder part and means the root; an absolute
            // folder, or any folder when the base is empty, is used as it stands; otherwise it
            // goes below the base. With base "/opt/dev", "sub/a.xml" resolves to the folder
            // "/opt/dev/sub".
            if (folder.empty()) {
                resolved.assign(1, '/');
            } else if (folder.front() == '/' || base.empty()) {
                resolved = folder;
            } else {
                resolved = JoinPath(base, folder);
            }
            struct stat info {};
            int error = 0;
            if (::stat(resolved.c_str(), &info) != 0) {
                error = errno;
            } else if (!S_ISDIR(info.st_mode)) {
                // stat succeeded here and set no errno, so the code for "not a directory" is
                // supplied by hand. The failure below then always has a system error to put into
                // words.
                error = ENOTDIR;
            }
            if (error != 0) {
                CKvWlqException failure(10201, static_cast<std::uint32_t>(error));
                failure.Format("Could not change current directory to %s:\n%s", resolved.c_str(),
                               failure.GetSystemErrorText().c_str());
                kv::hartcmds::RaiseLogged(failure);
            }
            DefinitionLog().Log(kLogInfo3, "Include Path now %s", resolved.c_str());
        }
        if (m_scrambled) {
            // The document may name its includes with another extension, so that is replaced:
            // "units.xml" becomes "units.kvx". A name without a dot just gains the extension.
            const std::size_t dot = name.find_last_of('.');
            if (dot != std::string::npos) {
                name.resize(dot);
            }
            name += ".kvx";
        }
        DefinitionLog().Log(kLogInfo3, "Load Include file %s", name.c_str());
        std::string includePath = name;
        if (!resolved.empty()) {
            includePath = JoinPath(resolved, name);
        }
        // A separate loader is needed because loading replaces the document and the file name, and
        // this method is still walking the current tree. It gets the same map, so what it reads
        // lands beside this file's definitions. It is destroyed at the end of each round, so
        // includes side by side do not add to the nesting count.
        CHartCmdXmlLoader nested(m_cmdMap);
        nested.LoadXmlFile(includePath);
    }
    DefinitionLog().Log(kLogInfo3, "End Processing Includes");
}

void CHartCmdXmlLoader::LoadVariables(const pugi::xml_node& section) {
    DefinitionLog().Log(kLogInfo3, "Begin Processing Variables");
    CXmlHartVariable reader;
    // The map's lock is taken once for the section's additions: once for each variable cost a
    // tenth of reading it. Reading a variable takes no lock that comes before the map's.
    CMutexLock lock(m_varMap->m_Mutex, true);
    // Sibling to sibling: a section holds hundreds of variables, and the range of
    // children("Variable") took a call more into the parser library for each.
    for (pugi::xml_node child = section.child("Variable"); child;
         child = child.next_sibling("Variable")) {
        // Reading stays outside GuardedAdd, so an error in the element itself ends the load even
        // when errors are ignored. Only the addition to the map can be skipped.
        std::unique_ptr<CKvHartVariable> variable = reader.LoadVariable(child);
        GuardedAdd(10108,
                   [&] { m_varMap->AddVariableHeld(std::move(variable), c_dupVarNameExcept); });
    }
}

void CHartCmdXmlLoader::LoadStructs(const pugi::xml_node& section) {
    DefinitionLog().Log(kLogInfo3, "Begin Processing Structs");
    for (const pugi::xml_node& child : section.children("Struct")) {
        CXmlHartStruct reader;
        // Not guarded: an error from this call ends the load whatever the ignore setting, unlike
        // the same call for the array sections below.
        m_cmdMap->AddHartStructInfo(reader.LoadStruct(child));
    }
}

void CHartCmdXmlLoader::LoadVarArrays(const pugi::xml_node& section) {
    DefinitionLog().Log(kLogInfo3, "Begin Processing Var Arrays");
    for (const pugi::xml_node& child : section.children("VarArray")) {
        CXmlHartStruct reader;
        // One element yields both a struct definition and a variable, tied together by the
        // reader's name. Both are built before a map is touched, so a reading error leaves nothing
        // of this element behind.
        std::unique_ptr<HartCmdInfo_t> definition = reader.LoadStruct(child);
        auto variable = std::make_unique<CKvHartArrayVariable>(reader.GetName().c_str());
        variable->SetMaxStructArraySize(1);
        GuardedAdd(10108, [&] {
            m_cmdMap->AddHartStructInfo(std::move(definition));
            m_cmdMap->AddVarArray(reader.GetName());
            m_varMap->AddVariable(std::move(variable), c_dupVarNameExcept);
        });
    }
}

void CHartCmdXmlLoader::LoadIndexedVarArrays(const pugi::xml_node& section) {
    DefinitionLog().Log(kLogInfo3, "Begin Processing Indexed Var Arrays");
    for (const pugi::xml_node& child : section.children("IndexedVarArray")) {
        CXmlHartStruct reader;
        std::unique_ptr<HartCmdInfo_t> definition = reader.LoadStruct(child);
        auto variable = std::make_unique<CKvHartIndexedArrayVariable>(reader.GetName().c_str());
        variable->SetMaxStructArraySize(1);
        // The struct definition goes in first, then the array name, then the variable. If one step
        // fails and the error is ignored, the later steps are skipped but the earlier ones are not
        // undone.
        GuardedAdd(10108, [&] {
            m_cmdMap->AddHartStructInfo(std::move(definition));
            m_cmdMap->AddVarArray(reader.GetName());
            m_varMap->AddVariable(std::move(variable), c_dupVarNameExcept);
        });
    }
}

void CHartCmdXmlLoader::LoadBitArrays(const pugi::xml_node& section) {
    DefinitionLog().Log(kLogInfo3, "Begin Processing Bit Arrays");
    for (const pugi::xml_node& child : section.children("BitArray")) {
        // The same element is read twice, once for the variable and once as a struct describing
        // its members.
        CXmlHartBitArrayVariable variableReader;
        std::unique_ptr<CKvBitArrayVariable> variable = variableReader.LoadBitArray(child);
        CXmlHartStruct structReader;
        std::unique_ptr<HartCmdInfo_t> definition = structReader.LoadStruct(child);
        GuardedAdd(10108, [&] {
            m_cmdMap->AddHartStructInfo(std::move(definition));
            m_cmdMap->AddVarArray(structReader.GetName());
            m_varMap->AddVariable(std::move(variable), c_dupVarNameExcept);
        });
    }
}

void CHartCmdXmlLoader::LoadBitVariables(const pugi::xml_node& section) {
    DefinitionLog().Log(kLogInfo3, "Begin Processing BitVariables");
    for (const pugi::xml_node& child : section.children("BitVariable")) {
        CXmlHartBitVariable reader;
        std::unique_ptr<CKvHartVariable> variable = reader.LoadBitVariable(child);
        GuardedAdd(10108, [&] { m_varMap->AddVariable(std::move(variable), c_dupVarNameExcept); });
    }
}

void CHartCmdXmlLoader::LoadClonedVariables(const pugi::xml_node& section) {
    DefinitionLog().Log(kLogInfo3, "LoadClonedVariables");
    for (const pugi::xml_node& child : section.children("ClonedVariable")) {
        // The reader is itself the definition the map takes over, so each element needs its own on
        // the heap; one reader cannot be reused for the section.
        auto reader = std::make_unique<CXmlHartClonedVariable>();
        reader->LoadClonedVariable(child);
        GuardedAdd(10108, [&] { m_varMap->AddClonedVariableDef(std::move(reader)); });
    }
}

void CHartCmdXmlLoader::LoadCalculateVariables(const pugi::xml_node& section) {
    DefinitionLog().Log(kLogInfo3, "LoadCalculateVariables");
    for (const pugi::xml_node& child : section.children("CalculateVariable")) {
        auto reader = std::make_unique<CXmlHartClonedVariableCalc>();
        reader->LoadCalculateVariable(child);
        GuardedAdd(10108, [&] { m_varMap->AddClonedVariableDef(std::move(reader)); });
    }
}

void CHartCmdXmlLoader::LoadClonedBitArrays(const pugi::xml_node& section) {
    DefinitionLog().Log(kLogInfo3, "Begin Processing Cloned Bit Arrays");
    for (const pugi::xml_node& child : section.children("ClonedBitArray")) {
        auto reader = std::make_unique<CXmlHartClonedBitArray>();
        reader->LoadClonedBitArray(child);
        GuardedAdd(10108, [&] { m_varMap->AddClonedVariableDefDelayed(std::move(reader)); });
    }
}

void CHartCmdXmlLoader::LoadUpdateVariables(const pugi::xml_node& section) {
    DefinitionLog().Log(kLogInfo3, "LoadUpdateVariables");
    for (const pugi::xml_node& child : section.children("UpdateVariable")) {
        auto reader = std::make_unique<CXmlHartUpdateVariable>();
        reader->LoadUpdateVariable(child);
        GuardedAdd(10108, [&] { m_varMap->AddUpdateVariableDef(std::move(reader)); });
    }
}

void CHartCmdXmlLoader::LoadBitEnums(const pugi::xml_node& section) {
    DefinitionLog().Log(kLogInfo3, "Begin Processing Bit Enums");
    for (const pugi::xml_node& child : section.children("BitEnum")) {
        auto reader = std::make_unique<CXmlHartUpdateBitEnumVariable>();
        std::unique_ptr<CKvHartVariableEnum> variable = reader->LoadBitEnum(child);
        // The variable is added before its update definition. When the variable is refused and
        // that error is ignored, the update definition is not registered either.
        GuardedAdd(10108, [&] {
            m_varMap->AddVariable(std::move(variable), c_dupVarNameExcept);
            m_varMap->AddUpdateVariableDefDoLater(std::move(reader));
        });
    }
}

void CHartCmdXmlLoader::LoadCmds(const pugi::xml_node& section) {
    DefinitionLog().Log(kLogInfo3, "Begin Processing Cmds");
    // One reader serves the section: each command starts it afresh.
    CXmlHartCmdInfo reader;
    reader.SetCmdMap(m_cmdMap, m_fileName);
    // Walks all the children, not one name at a time, so that "Command" and "SubCmdOnly" elements
    // are added in the order they are written.
    for (const pugi::xml_node& child : section.children()) {
        const bool command = IsElement(child, "Command");
        const bool subCmdOnly = IsElement(child, "SubCmdOnly");
        if (!command && !subCmdOnly) {
            continue;
        }
        std::unique_ptr<HartCmdInfo_t> record = reader.LoadCmd(child, subCmdOnly);
        // ContainsStruct belongs to the command just read, so it must be asked before the reader
        // goes on to the next child. The code that can be ignored is 10109 here, not the 10108 of
        // the variable sections.
        GuardedAdd(10109, [&] {
            m_cmdMap->AddHartCmdInfo(std::move(record), reader.ContainsStruct(),
                                     c_dupVarNameExcept);
        });
    }
}

// Loads the commands below a given element into this loader's map, without opening a file. The
// name passed in replaces m_fileName, so log entries and the command reader refer to the file the
// element came from.
void CHartCmdXmlLoader::ReadCommandsOf(const pugi::xml_node& subCommands,
                                       const std::string& fileName) {
    m_fileName = fileName;
    // Sub-commands nest by element, so a file could otherwise nest them without bound. Their
    // depth is bounded on its own, so that it takes nothing from the include nesting.
    struct Depth {
        // Counting in a constructor and destructor brings the depth back down when LoadCmds throws
        // as well as when it returns.
        Depth() { ++c_subCommandDepth; }
        ~Depth() { --c_subCommandDepth; }
        Depth(const Depth&) = delete;
        Depth& operator=(const Depth&) = delete;
    } depth;
    if (c_subCommandDepth > kNestedLimit) {
        kv::hartcmds::RaiseXmlErrorUnlogged(
            10103, "Including file %s would exceed the nested limit", fileName.c_str());
    }
    LoadCmds(subCommands);
}

void CHartCmdXmlLoader::LoadCannedCmds(const pugi::xml_node& section) {
    DefinitionLog().Log(kLogInfo3, "Begin Processing Canned Cmds");
    CHartCannedCmdMap* canned = m_cmdMap->GetCannedCmdMap();
    // One reader serves the section: each canned command starts it afresh.
    CXmlHartCannedCmdInfo reader;
    reader.SetCmdMap(m_cmdMap, m_fileName);
    for (pugi::xml_node child = section.child("Command"); child;
         child = child.next_sibling("Command")) {
        // Added without GuardedAdd, so the ignore setting has no effect on canned commands; the
        // same holds for the sequences below.
        canned->AddCannedCmd(reader.LoadCannedCmd(child));
    }
}

// LoadXmlFile passes false for "Sequences" and true for "UpdateSequences". The elements are read
// alike, and the flag only goes along to AddSequence.
void CHartCmdXmlLoader::LoadCmdSequences(const pugi::xml_node& section, bool updateSequences) {
    DefinitionLog().Log(kLogInfo3, "Begin Processing Cmd Sequences");
    CHartCannedCmdMap* canned = m_cmdMap->GetCannedCmdMap();
    for (const pugi::xml_node& child : section.children("Sequence")) {
        CXmlHartCmdSequence reader;
        canned->AddSequence(reader.LoadSequence(child), updateSequences);
    }
}

#include "definitions/CXmlHartCmdInfo.h"

#include <array>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include "commands/CommandFlags.h"
#include "definitions/DefinitionErrors.h"
#include "kv/hartcmds/commands/CHartCmdInfo.h"
#include "kv/hartcmds/commands/CHartCmdMap.h"
#include "kv/hartcmds/commands/CHartCmdXmlLoader.h"
#include "kv/hartcmds/support/CKvLogging.h"
#include "kv/hartcmds/variables/CHartVariableMap.h"
#include "kv/hartcmds/variables/CKvHartStructVariable.h"
#include "kv/hartcmds/variables/HartTypes.h"

CXmlHartCmdInfo::CXmlHartCmdInfo() = default;

CXmlHartCmdInfo::~CXmlHartCmdInfo() = default;

void CXmlHartCmdInfo::SetCmdMap(CHartCmdMap* cmdMap, const std::string& fileName) {
    m_cmdMap = cmdMap;
    m_fileName = fileName;
}

namespace {

// The attributes of a command, read in one walk over the element's own attributes.
enum CmdAttribute : std::size_t {
    kCmdSubCmdOnly,
    kCmdName,
    kCmdNum,
    kCmdFlags,
    kCmdAllowedModes,
    kCmdDescription,
    kCmdPaddingRequired,
    kCmdAttributes
};
constexpr std::array<std::string_view, kCmdAttributes> kCmdAttributeNames{
    "SubCmdOnly", "Name", "CmdNum", "CmdFlags", "AllowedModes", "Description", "PaddingRequired"};
constexpr AttributeNameSet kCmdAttributeSet = MakeAttributeNameSet(kCmdAttributeNames);

// The bits of the flag (or mode) texts this thread read last. A definition writes a handful of
// distinct texts, nearly every command one of three, and reading one into bits cost more than
// the rest of a command's attributes: a text met again is compared, not read.
class TextBits {
public:
    template <class Read>
    std::uint32_t Of(std::string_view text, Read read) {
        for (const Entry& entry : m_entries) {
            if (!entry.text.empty() && entry.text == text) {
                return entry.bits;
            }
        }
        const std::uint32_t bits = read(text);  // an unknown token raises: nothing is kept
        Entry& kept = m_entries[m_next];
        m_next = (m_next + 1) % m_entries.size();
        kept.text.assign(text);
        kept.bits = bits;
        return bits;
    }

private:
    struct Entry {
        std::string text;  // empty: not used yet (an empty text is never read here)
        std::uint32_t bits = 0;
    };
    std::array<Entry, 4> m_entries;
    std::size_t m_next = 0;  // the entry a new text replaces, the oldest
};

std::uint32_t CmdFlagBits(const char* text) {
    thread_local TextBits read;
    return read.Of(text, kv::hartcmds::CmdFlagsOf);
}

std::uint32_t AllowedModeBits(const char* text) {
    thread_local TextBits read;
    return read.Of(text, kv::hartcmds::AllowedModesOf);
}

}  // namespace

std::unique_ptr<HartCmdInfo_t> CXmlHartCmdInfo::LoadCmd(const pugi::xml_node& node,
                                                        bool subCmdOnly) {
    // A reader may serve a whole section: nothing of the previous command carries over.
    m_containsStruct = false;
    SetNode(node);
    SetName({});
    std::array<const char*, kCmdAttributes> values{};
    FindAttributesOf(node, kCmdAttributeSet, values.data());
    bool given = false;
    if (!subCmdOnly) {
        subCmdOnly = IntOf(values[kCmdSubCmdOnly], given) != 0;
    }
    const bool required = !subCmdOnly;
    // The missing attributes raise in the order they are asked for, each message naming the
    // command as far as it is known.
    if (values[kCmdName] != nullptr || required) {
        TakeName(values[kCmdName]);
    }
    m_cmdNum = IntOf(Required(kCmdAttributeNames[kCmdNum], values[kCmdNum], true), given);
    const char* flags = Required(kCmdAttributeNames[kCmdFlags], values[kCmdFlags], required);
    const char* modes =
        Required(kCmdAttributeNames[kCmdAllowedModes], values[kCmdAllowedModes], required);
    const std::int32_t padding = IntOf(values[kCmdPaddingRequired], given);

    auto record = std::make_unique<HartCmdInfo_t>();
    record->m_cmdNumber = m_cmdNum;
    record->m_cmdName = GetName();
    record->m_cmdFlags = flags == nullptr || *flags == '\0' ? 0 : CmdFlagBits(flags);
    record->m_allowedModes = modes == nullptr || *modes == '\0' ? 0 : AllowedModeBits(modes);
    AssignText(record->m_description, values[kCmdDescription]);
    record->m_paddingRequired = padding != 0;
    kv::hartcmds::DefinitionLog().Log(kLogInfo, "Loading cmd %d: %s", m_cmdNum, GetName().c_str());

    ForEachElementOf(node, [&](const pugi::xml_node& child) {
        const char* childName = child.name();
        if (std::strcmp(childName, "RequestParams") == 0) {
            LoadParams(child, record->m_rqstParamNames, true);
        } else if (std::strcmp(childName, "ResponseParams") == 0) {
            LoadParams(child, record->m_rspParamNames, false);
        } else if (std::strcmp(childName, "SubCommands") == 0) {
            LoadSubCommands(child, *record);
        }
    });

    if (subCmdOnly && (!record->m_cmdName.empty() || record->m_cmdFlags != 0 ||
                       record->m_allowedModes != 0 || !record->m_description.empty() ||
                       !record->m_rqstParamNames.empty() || !record->m_rspParamNames.empty())) {
        kv::hartcmds::RaiseXmlError(10107,
                                    "Definition for sub cmd has too much top level definition");
    }
    return record;
}

void CXmlHartCmdInfo::LoadSubCommands(const pugi::xml_node& subCommands, HartCmdInfo_t& record) {
    if (record.m_subCmdMap == nullptr) {
        HartCmdInfo_t* existing = m_cmdMap->FindHartCmdInfoFor(m_cmdNum, false);
        if (existing != nullptr && existing->HasSubCmds()) {
            record.m_subCmdMap = existing->m_subCmdMap;
        } else {
            record.m_subCmdMap = std::make_shared<CHartCmdMap>(m_cmdMap);
        }
        record.m_subCmdMap->SetParentCmdNum(m_cmdNum);
    }
    m_containsStruct = true;
    // The nested loader counts among the live loaders while it reads.
    CHartCmdXmlLoader loader(record.m_subCmdMap.get());
    loader.ReadCommandsOf(subCommands, m_fileName);
}

void CXmlHartCmdInfo::LoadParams(const pugi::xml_node& list, std::vector<std::string>& names,
                                 bool request) {
    CHartVariableMap* variables = m_cmdMap->GetVariableMap();
    const ReqOrRsp side = request ? kRequestSide : kResponseSide;
    // The names gather in the reader's list first, which keeps its room from command to
    // command: the command's list then takes them with one allocation of the right size, and
    // the elements are walked once.
    std::vector<std::string>& read = m_readNames;
    read.clear();
    ForEachElementOf(list, [&](const pugi::xml_node& child) {
        const char* childName = child.name();
        std::string text = ElementText(child);
        if (text.empty()) {
            kv::hartcmds::RaiseXmlError(10106, "Missing value for %s in cmd %d: %s", childName,
                                        m_cmdNum, GetName().c_str());
        }
        if (std::strcmp(childName, "Param") == 0) {
            read.push_back(std::move(text));
        } else if (std::strcmp(childName, "Struct") == 0) {
            m_containsStruct = true;
            kv::hartcmds::DefinitionLog().Log(
                kLogInfo,
                "Definition for struct %s not yet available, pushing struct to be resolved later",
                text.c_str());
            read.push_back(std::move(text));
        } else if (std::strcmp(childName, "StructArray") == 0) {
            m_containsStruct = true;
            CXmlHart sizes(child);
            sizes.SetName(text);
            bool maxGiven = false;
            const std::int32_t maxSize = sizes.GetCountAttributeOr("MaxSize", 0, false, maxGiven);
            bool minGiven = false;
            const std::int32_t minSize = sizes.GetIntAttribute("MinSize", false, minGiven);
            bool minFirmGiven = false;
            const std::int32_t minSizeFirm =
                sizes.GetIntAttribute("MinSizeFirm", false, minFirmGiven);

            auto* found = dynamic_cast<CKvHartStructVariable*>(
                variables->FindVariableByName(text.c_str(), false));
            std::unique_ptr<CKvHartStructVariable> created;
            if (found == nullptr || found->IsAlreadyResolved()) {
                created = std::make_unique<CKvHartStructVariable>(text.c_str(), 1);
                if (maxSize != 0) {
                    created->SetMaxStructArraySize(maxSize);
                }
                found = created.get();
            }
            const std::int32_t maxCount = found->GetMaxStructArraySize();
            found->SetMinCount(minGiven ? minSize : maxCount, side);
            found->SetMinCountFirmware(minFirmGiven ? minSizeFirm : maxCount, side);
            if (created != nullptr) {
                variables->AddVariable(std::move(created), false);
            }
            read.push_back(std::move(text));
        }
    });
    names.insert(names.end(), std::make_move_iterator(read.begin()),
                 std::make_move_iterator(read.end()));
    if (!kv::hartcmds::DefinitionLogWrites(kLogInfo)) {
        return;
    }
    std::string joined;
    for (const std::string& name : names) {
        if (!joined.empty()) {
            joined += ", ";
        }
        joined += name;
    }
    kv::hartcmds::DefinitionLog().Log(kLogInfo, "Params = %s", joined.c_str());
}

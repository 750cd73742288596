/*
 * Builds device variables from XML, one element at a time, with a single reader whose members hold
 * the current element's values. LoadVariable first gathers the attributes in one walk, then goes
 * through the children, which use the type, size, format and compression setting just read, and
 * finally creates or completes the variable and hands it to the caller. Range children leave their
 * checker in m_checker until the variable takes it over. The enumeration helpers are static and
 * keep no state, so update readers can use them on entries stored earlier.
 */
#include "definitions/CXmlHartVariable.h"

#include <array>
#include <cstring>
#include <string_view>

#include "definitions/CXmlRangeChecker.h"
#include "definitions/DefinitionErrors.h"
#include "kv/hartcmds/support/CStringToken.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/hartcmds/variables/CKvHartVariableEnum.h"
#include "kv/hartcmds/variables/CMultiRangeChecker.h"
#include "kv/hartcmds/variables/CRangeChecker.h"

CXmlHartVariable::CXmlHartVariable() = default;

// Defined here because m_checker owns a CRangeChecker, which the header only declares; deleting it
// needs the full type.
CXmlHartVariable::~CXmlHartVariable() = default;

void CXmlHartVariable::ReadTexts() {
    ReadAttributeInto(m_printf, "Printf");
    ReadAttributeInto(m_default, "Default");
    ReadAttributeInto(m_displayName, "DisplayName");
}

std::int32_t CXmlHartVariable::ReadDataType() {
    return ReadDataType(FindAttribute("DataType", true));
}

// The reader must still be on the element the token came from: for a null token the required
// lookup is repeated there and raises, so the conversion below gets a real text. A negative code
// means the text names no type.
std::int32_t CXmlHartVariable::ReadDataType(const char* token) {
    if (token == nullptr) {
        FindAttribute("DataType", true);  // raises the missing attribute's error
    }
    const std::int32_t type = CKvHartVariable::GetHartTypeFromStr(token);
    if (type < 0) {
        kv::hartcmds::RaiseXmlError(10105, "Invalid DataType, %s for variable named %s", token,
                                    GetName().c_str());
    }
    return type;
}

// With MaxSize 8, a minimum of "8" or none at all gives the variable's own MaxCount(), while "4"
// gives 4. m_maxSize must therefore already belong to the current element, and the variable must
// exist.
std::int32_t CXmlHartVariable::MinCount(const char* value, const CKvHartVariable& variable) const {
    bool given = false;
    const std::int32_t count = IntOf(value, given);
    if (!given || count == m_maxSize) {
        return variable.MaxCount();
    }
    return count;
}

namespace {

// The attributes of a "Variable" element, its name among them, found in one walk over the
// element's attributes: a search per name cost more than the rest of reading a plain variable.
enum VariableAttribute : std::size_t {
    kName,
    kPrintf,
    kDefault,
    kDisplayName,
    kEnRangeCheck,
    kMaxSize,
    kDescription,
    kUnits,
    kLittleEndian,
    kNoCompressAscii,
    kBitNum,
    kNumBits,
    kDataType,
    kMinSizeReq,
    kMinSizeRsp,
    kMinSizeReqFirm,
    kMinSizeRspFirm,
    kVariableAttributes
};

// The position of a name is its slot in the values array, so this list and the enumeration must
// keep the same order: "MaxSize" is at index 5, as kMaxSize is. A name left out would still
// compile, shifting the later ones and leaving an empty name at the end.
constexpr std::array<std::string_view, kVariableAttributes> kVariableAttributeNames{
    "Name",        "Printf",     "Default",      "DisplayName",     "EnRangeCheck",  "MaxSize",
    "Description", "Units",      "LittleEndian", "NoCompressAscii", "BitNum",        "NumBits",
    "DataType",    "MinSizeReq", "MinSizeRsp",   "MinSizeReqFirm",  "MinSizeRspFirm"};
constexpr AttributeNameSet kVariableAttributeSet = MakeAttributeNameSet(kVariableAttributeNames);

}  // namespace

std::unique_ptr<CKvHartVariable> CXmlHartVariable::LoadVariable(const pugi::xml_node& node) {
    // One reader serves a whole section: nothing of the previous variable carries over.
    m_checker.reset();
    SetNode(node);
    // Each attribute is asked for once: read in one walk, without collecting them first.
    std::array<const char*, kVariableAttributes> values{};
    FindAttributesOf(node, kVariableAttributeSet, values.data());
    // Taken before the other values because the errors raised further on, such as the one for a
    // bad DataType, quote the name.
    TakeName(values[kName]);
    AssignText(m_printf, values[kPrintf]);
    AssignText(m_default, values[kDefault]);
    AssignText(m_displayName, values[kDisplayName]);
    bool rangeCheckGiven = false;
    const std::int32_t rangeCheck = IntOf(values[kEnRangeCheck], rangeCheckGiven);
    bool given = false;
    m_maxSize = CountOf("MaxSize", values[kMaxSize], 1, given);
    AssignText(m_description, values[kDescription]);
    AssignText(m_units, values[kUnits]);
    bool littleEndianGiven = false;
    const std::int32_t littleEndian = IntOf(values[kLittleEndian], littleEndianGiven);
    bool noCompressGiven = false;
    const std::int32_t noCompress = IntOf(values[kNoCompressAscii], noCompressGiven);
    m_noCompressAscii = noCompressGiven && noCompress != 0;
    const std::int32_t bitNum = IntOf(values[kBitNum], given);
    const std::int32_t numBits = IntOf(values[kNumBits], given);
    // The minimum counts are read once the variable exists: they may stand for its maximum.
    m_type = ReadDataType(values[kDataType]);

    std::unique_ptr<CKvHartVariableEnum> enumVariable;
    // Runs after the attributes are read because the children depend on them: enumerations and
    // checkers are built with m_type and m_maxSize, checkers also with the format and compression
    // setting. Where several "Range" or "MultiRange" children occur, the last one stays, as each
    // replaces m_checker.
    ForEachElementOf(node, [&](const pugi::xml_node& child) {
        const char* childName = child.name();
        if (std::strcmp(childName, "EnumValues") == 0) {
            // The first "EnumValues" child makes the variable an enumeration; further ones add
            // entries to the same object. The format is set at once, so it is in place when the
            // entries update the value.
            if (enumVariable == nullptr) {
                enumVariable =
                    std::make_unique<CKvHartVariableEnum>(GetName().c_str(), m_type, m_maxSize);
                if (!m_printf.empty()) {
                    enumVariable->SetAsStringFormat(m_printf.c_str());
                }
            }
            LoadEnumValues(*enumVariable, child);
        } else if (std::strcmp(childName, "Range") == 0) {
            LoadRange(child);
        } else if (std::strcmp(childName, "MultiRange") == 0) {
            LoadMultiRange(child);
        }
    });
    std::unique_ptr<CKvHartVariable> variable;
    if (enumVariable != nullptr) {
        variable = std::move(enumVariable);
    } else {
        variable = std::make_unique<CKvHartVariable>(GetName().c_str(), m_type, m_maxSize);
    }

    if (!m_printf.empty()) {
        variable->SetAsStringFormat(m_printf.c_str());
    }
    // Follows the enumeration entries, so a given default replaces the last display name they left
    // as the value.
    if (!m_default.empty()) {
        variable->Update(m_default.c_str());
    }
    if (!m_displayName.empty()) {
        variable->SetDisplayName(m_displayName.c_str());
    }
    if (!m_description.empty()) {
        variable->SetDescription(m_description.c_str());
    }
    if (!m_units.empty()) {
        variable->SetUnitsStr(m_units.c_str());
    }
    variable->SetMinCountReq(MinCount(values[kMinSizeReq], *variable));
    variable->SetMinCountRsp(MinCount(values[kMinSizeRsp], *variable));
    variable->SetMinCountReqFirmware(MinCount(values[kMinSizeReqFirm], *variable));
    variable->SetMinCountRspFirmware(MinCount(values[kMinSizeRspFirm], *variable));
    // Checking is on unless the attribute says otherwise: absent or "1" enables it, only a given 0
    // turns it off. Little-endian order below has the opposite default and needs a given nonzero
    // value.
    variable->EnableRangeCheck(!(rangeCheckGiven && rangeCheck == 0));
    if (m_checker != nullptr) {
        variable->SetRangeChecker(std::move(m_checker));
    }
    variable->SetLittleEndian(littleEndianGiven && littleEndian != 0);
    // A new variable and its storage are already marked compressed.
    if (m_noCompressAscii) {
        variable->SetNoAsciiCompression(true);
    }
    variable->SetBitNumber(static_cast<unsigned>(bitNum));
    variable->SetNumberOfBits(static_cast<unsigned>(numBits));
    return variable;
}

// An attribute _3="HI|High" gives value "3", firmware name "HI" and display name "High"; _4="LO"
// gives "LO" for both names. Tokens after the second are ignored, and a one-character attribute
// name gives an empty value.
std::vector<CXmlHartVariable::EnumEntry> CXmlHartVariable::ReadEnumEntries(
    const pugi::xml_node& enumValues) {
    std::vector<EnumEntry> entries;
    for (const pugi::xml_attribute& attribute : enumValues.attributes()) {
        EnumEntry entry;
        const std::string name = attribute.name();
        // The first character only makes the value a valid attribute name ("_3").
        entry.value = name.size() > 1 ? name.substr(1) : std::string();
        NameKvJmzDb::CStringToken tokens(GetNodeValue(attribute), "|");
        entry.firmwareName = tokens.NextToken();
        entry.displayName = tokens.HasMoreTokens() ? tokens.NextToken() : std::string();
        if (entry.displayName.empty()) {
            entry.displayName = entry.firmwareName;
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Entries are added to those the variable already has, so a caller that wants to replace them
// clears first. With display names "Low" then "High", the value ends as "High".
void CXmlHartVariable::AddEnumEntries(CKvHartVariableEnum& variable,
                                      const std::vector<EnumEntry>& entries) {
    for (const EnumEntry& entry : entries) {
        variable.AddFirmAndEnumValue(entry.firmwareName.c_str(), entry.displayName.c_str(),
                                     entry.value.c_str());
    }
    if (!entries.empty() && !entries.back().displayName.empty()) {
        variable.Update(entries.back().displayName.c_str());
    }
    // Set after the update, so the variable ends up marked not initialized although it now holds a
    // value; an empty list gets the mark too.
    variable.SetInitialized(false);
}

void CXmlHartVariable::LoadEnumValues(CKvHartVariableEnum& variable,
                                      const pugi::xml_node& enumValues) {
    AddEnumEntries(variable, ReadEnumEntries(enumValues));
}

// Passes null rather than an empty format, so that the checker keeps its own format when the
// element gives no Printf.
void CXmlHartVariable::LoadRange(const pugi::xml_node& range) {
    m_checker =
        CXmlRangeChecker::LoadImmediateRange(range, GetName(), m_type, m_maxSize, m_noCompressAscii,
                                             m_printf.empty() ? nullptr : &m_printf);
}

// Each "Range" child becomes a full checker with its own model and limits, while RangeStr here
// describes the whole set. The set is built locally and stored only at the end, so an error in one
// child leaves m_checker as it was.
void CXmlHartVariable::LoadMultiRange(const pugi::xml_node& multiRange) {
    auto checker = std::make_unique<CMultiRangeChecker>();
    CXmlHart reader(multiRange);
    reader.SetName(GetName());
    const std::string rangeStr = reader.GetAttribute("RangeStr", false);
    if (!rangeStr.empty()) {
        checker->SetRangeStr(rangeStr.c_str());
    }
    for (const pugi::xml_node& range : multiRange.children("Range")) {
        checker->AddRangeChecker(CXmlRangeChecker::LoadImmediateRange(
            range, GetName(), m_type, m_maxSize, m_noCompressAscii,
            m_printf.empty() ? nullptr : &m_printf));
    }
    m_checker = std::move(checker);
}

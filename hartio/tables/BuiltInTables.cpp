/*
 * Hands out the built-in command and parameter table texts by id and works out which parameter
 * names an address table holds. Some command texts are derived from others on first use and then
 * kept until the program ends, so views of them stay valid. For an address table, the texts behind
 * its id are scanned entry by entry, the names are gathered without duplicates, corrected by the
 * lacking and extra names, and then paired with their types.
 */
#include "tables/BuiltInTables.h"

#include <algorithm>
#include <string>

#include "tables/TableEntry.h"
#include "tables/builtin/BuiltInTexts.h"

namespace kv::hartio {

namespace {

using namespace kv::hartio::builtin;

// The first caller builds this function-local static while other threads wait for it. Callers get
// views into the string, so it must neither be a temporary nor change later.
const std::string& DerivedTableM() {
    static const std::string text = DeriveCommandTable(TableD(), TableMFromD());
    return text;
}
const std::string& DerivedTableG5() {
    static const std::string text = DeriveCommandTable(TableG6(), TableG5FromG6());
    return text;
}
const std::string& DerivedTableH6() {
    static const std::string text = DeriveCommandTable(TableG6(), TableH6FromG6());
    return text;
}
// A derivation in two steps: the base is H6, itself derived from G6, so the first use of H5 may
// build H6 too.
const std::string& DerivedTableH5() {
    static const std::string text = DeriveCommandTable(DerivedTableH6(), TableH5FromH6());
    return text;
}

// The texts whose names an address table holds.
struct AddressSources {
    std::vector<std::string_view> commandTables;
    std::string_view parameterTable;
};

AddressSources SourcesOf(AddressTableId id) {
    switch (id) {
        case AddressTableId::D:
            // One address table serves two command tables here, so names used only by M belong to
            // it as well.
            return {{TableD(), DerivedTableM()}, {}};
        case AddressTableId::L:
            return {{TableL()}, {}};
        case AddressTableId::J:
            return {{TableJ()}, ParameterTableQ()};
        case AddressTableId::K:
            return {{TableK()}, ParameterTableP()};
        case AddressTableId::G6:
            return {{TableG6()}, {}};
        case AddressTableId::G5:
            return {{DerivedTableG5()}, {}};
        case AddressTableId::H6:
            return {{DerivedTableH6()}, {}};
        case AddressTableId::H5:
            return {{DerivedTableH5()}, {}};
    }
    return {};
}

// Calls f with the start offset of every entry of the text.
template <class F>
void ForEachEntry(std::string_view text, F f) {
    // For "ab;cd;" f gets 0 and 3, then the offset becomes 6, the size, and the loop ends. A last
    // entry without ';' is still visited; an empty text gives no call.
    for (std::size_t offset = 0; offset < text.size();) {
        f(offset);
        const std::size_t end = text.find(';', offset);
        offset = end == std::string_view::npos ? text.size() : end + 1;
    }
}

// Compares the characters, so a name that occurs in two texts is kept once, at its first place.
void AddOnce(std::vector<std::string_view>& names, std::string_view name) {
    if (std::ranges::find(names, name) == names.end()) {
        names.push_back(name);
    }
}

std::vector<std::string_view> UsedNames(const AddressSources& sources) {
    std::vector<std::string_view> names;
    for (std::string_view text : sources.commandTables) {
        ForEachEntry(text, [&](std::size_t offset) {
            for (auto direction : {ParamDirection::Request, ParamDirection::Response}) {
                for (std::string_view name : EntryParameters(text, offset, direction)) {
                    AddOnce(names, name);
                }
            }
        });
    }
    // Without a parameter table this text is empty and adds nothing.
    ForEachEntry(sources.parameterTable, [&](std::size_t offset) {
        for (std::string_view name : EntryValueNames(sources.parameterTable, offset)) {
            AddOnce(names, name);
        }
    });
    return names;
}

}  // namespace

std::string_view BuiltInCommandTable(CommandTableId id) {
    switch (id) {
        case CommandTableId::D:
            return TableD();
        case CommandTableId::M:
            return DerivedTableM();
        case CommandTableId::L:
            return TableL();
        case CommandTableId::J:
            return TableJ();
        case CommandTableId::K:
            return TableK();
        case CommandTableId::G6:
            return TableG6();
        case CommandTableId::G5:
            return DerivedTableG5();
        case CommandTableId::H6:
            return DerivedTableH6();
        case CommandTableId::H5:
            return DerivedTableH5();
    }
    return {};
}

std::string_view BuiltInParameterTable(ParameterTableId id) {
    switch (id) {
        case ParameterTableId::P:
            return ParameterTableP();
        case ParameterTableId::Q:
            return ParameterTableQ();
        case ParameterTableId::None:
            break;
    }
    return {};
}

std::vector<ParamAddressEntry> BuiltInAddressEntries(AddressTableId id) {
    std::vector<std::string_view> names = UsedNames(SourcesOf(id));
    // Lacking names go before the extras come in, so a name in both lists ends up in the table. An
    // extra that is already there keeps its place.
    for (std::string_view lacking : LackingParameterNames(id)) {
        std::erase(names, lacking);
    }
    for (std::string_view extra : ExtraParameterNames(id)) {
        AddOnce(names, extra);
    }
    std::vector<ParamAddressEntry> entries;
    entries.reserve(names.size());
    for (std::string_view name : names) {
        entries.push_back({name, ParameterType(id, name)});
    }
    return entries;
}

}  // namespace kv::hartio

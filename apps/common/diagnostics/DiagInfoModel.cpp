/*
 * Turns signature values into the texts of a three-column table and into two plain-text forms.
 * SetColumn formats one signature into stored texts, which AsCsv later joins row by row, while
 * FormatSignatureInfo works straight from the values it is given and leaves the columns alone.
 * Both formatters ask NotAvailable and FrictionPercent whether range-based values can be shown.
 * The unit text is added when the text is produced, so it has to be set before AsCsv or
 * FormatSignatureInfo is called.
 */
#include "diagnostics/DiagInfoModel.h"

#include <cmath>
#include <optional>
#include <utility>

#include "diagnostics/DiagResultModel.h"
#include "kv/hartcmds/support/StringPrintf.h"

namespace kv::appkit {

namespace {

// The friction as a percentage of the spring range; none for a range of no width (it would
// divide by zero).
std::optional<float> FrictionPercent(const SigInfo& info) {
    // Friction 0.5 on a range of 3 to 13 gives 0.5 * 100 / 10 = 5 %. The fabs below keeps the
    // result positive when lower and upper are swapped.
    const float span = info.upperSpring - info.lowerSpring;
    if (span == 0.0F) {
        return std::nullopt;
    }
    return std::fabs(info.friction * 100.0F / span);
}

}  // namespace

// Setting and option are combined once here. The initialiser reads the parameter, not m_options,
// because that member is declared later and is not yet built at this point.
DiagInfoModel::DiagInfoModel(bool notAvailableRule, DiagInfoOptions options)
    : m_notAvailableRule(notAvailableRule && options.notAvailableSetting), m_options(options) {}

bool DiagInfoModel::NotAvailable(const SigInfo& info) const {
    return m_notAvailableRule &&
           SpringRangeNotAvailable(info.lowerSpring, info.upperSpring, info.supplyPressure,
                                   MinSpringRange(m_options.displayUnits));
}

// Speed 0 or below and negative times become empty cells, whereas a time of 0 is shown as 0.0. A
// column outside 0 to 2 makes at() throw.
void DiagInfoModel::SetColumn(int column, const SigInfo& info) {
    DiagInfoTexts& texts = m_columns.at(column);
    texts.speed = info.speed > 0 ? std::to_string(info.speed) : std::string();
    texts.friction = kv::hartcmds::StringPrintf("%.2f", info.friction);
    texts.responseClosed =
        info.responseClosed < 0 ? "" : kv::hartcmds::StringPrintf("%.1f", info.responseClosed);
    texts.responseOpen =
        info.responseOpen < 0 ? "" : kv::hartcmds::StringPrintf("%.1f", info.responseOpen);
    // Friction itself needs no spring range, so it is formatted before this exit. Both paths write
    // the other three texts, so nothing is left over from an earlier signature.
    if (NotAvailable(info)) {
        texts.frictionPercent = texts.lowerSpring = texts.upperSpring = kNotAvailableText;
        return;
    }
    const std::optional<float> percent = FrictionPercent(info);
    texts.frictionPercent =
        percent ? kv::hartcmds::StringPrintf("%.1f", *percent) : m_options.noPercentCell;
    texts.lowerSpring = kv::hartcmds::StringPrintf("%.2f", info.lowerSpring);
    texts.upperSpring = kv::hartcmds::StringPrintf("%.2f", info.upperSpring);
}

// After the row name each signature takes two fields, value and unit, so a row has seven fields;
// speed leaves its unit field empty.
std::string DiagInfoModel::AsCsv() const {
    const DiagInfoTexts& current = m_columns[0];
    std::string text = ",Current Signature,,Signature 1,,Signature 2,\r\nSpeed";
    for (const DiagInfoTexts& column : m_columns) {
        text += "," + column.speed + ",";
    }
    text += "\r\n";
    for (const auto& [name, value] :
         {std::pair{"Response Open", &DiagInfoTexts::responseOpen},
          std::pair{"Response Closed", &DiagInfoTexts::responseClosed}}) {
        text += name;
        // With the option off, a current time of 1.5 gives "Response Open,1.5,s,,,,": the empty
        // pairs keep the row as wide as the others. The s is written even where the time is
        // unknown.
        text += "," + current.*value + ",s";
        for (int column = 1; column < kColumns; ++column) {
            text += m_options.responseTimesOfEveryColumn ? "," + m_columns[column].*value + ",s"
                                                         : std::string(",,");
        }
        text += "\r\n";
    }
    struct Row {
        const char* name;
        std::string DiagInfoTexts::*value;
        bool percent;
    };
    for (const Row& row : {Row{"Friction", &DiagInfoTexts::friction, false},
                           Row{"Friction %", &DiagInfoTexts::frictionPercent, true},
                           Row{"Lower Spring Range", &DiagInfoTexts::lowerSpring, false},
                           Row{"Upper Spring Range", &DiagInfoTexts::upperSpring, false}}) {
        text += row.name;
        for (const DiagInfoTexts& column : m_columns) {
            text += "," + column.*row.value + "," + (row.percent ? std::string("%") : m_unit);
        }
        text += "\r\n";
    }
    return text;
}

void DiagInfoModel::FormatSignatureInfo(const SigInfo& info,
                                        std::vector<std::string>& lines) const {
    using kv::hartcmds::StringPrintf;
    lines.push_back(StringPrintf("Speed:                %d", info.speed > 0 ? info.speed : 0));
    lines.push_back(StringPrintf("Response Open:        %.1f s",
                                 info.responseOpen < 0 ? 0.0 : double{info.responseOpen}));
    lines.push_back(StringPrintf("Response Closed:      %.1f s",
                                 info.responseClosed < 0 ? 0.0 : double{info.responseClosed}));
    const std::optional<float> percent = FrictionPercent(info);
    // The rule takes precedence: if it holds and the range also has no width, the line shows N/A
    // and not noPercentLine. Friction in pressure units is printed either way.
    if (NotAvailable(info) || !percent) {
        lines.push_back(StringPrintf(
            "Friction:             %.2f %s (%s)", double{info.friction}, m_unit.c_str(),
            NotAvailable(info) ? kNotAvailableText : m_options.noPercentLine));
    } else {
        lines.push_back(StringPrintf("Friction:             %.2f %s (%.1f%%)",
                                     double{info.friction}, m_unit.c_str(), double{*percent}));
    }
    if (NotAvailable(info)) {
        lines.emplace_back("Lower Spring Range:   N/A");
        lines.emplace_back("Upper Spring Range:   N/A");
        return;
    }
    lines.push_back(
        StringPrintf("Lower Spring Range:   %.2f %s", double{info.lowerSpring}, m_unit.c_str()));
    lines.push_back(
        StringPrintf("Upper Spring Range:   %.2f %s", double{info.upperSpring}, m_unit.c_str()));
}

}  // namespace kv::appkit

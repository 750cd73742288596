#include "diagnostics/DiagInfoModel.h"

#include <cmath>

#include "diagnostics/DiagResultModel.h"
#include "kv/hartcmds/support/StringPrintf.h"

namespace kv::appkit {

DiagInfoModel::DiagInfoModel(bool notAvailableRule) : m_notAvailableRule(notAvailableRule) {}

void DiagInfoModel::SetColumn(int column, const SigInfo& info) {
    DiagInfoTexts& texts = m_columns.at(column);
    texts.speed = info.speed > 0 ? std::to_string(info.speed) : std::string();
    texts.friction = kv::hartcmds::StringPrintf("%.2f", info.friction);
    texts.responseClosed =
        info.responseClosed < 0 ? "" : kv::hartcmds::StringPrintf("%.1f", info.responseClosed);
    texts.responseOpen =
        info.responseOpen < 0 ? "" : kv::hartcmds::StringPrintf("%.1f", info.responseOpen);
    const float span = info.upperSpring - info.lowerSpring;
    if (m_notAvailableRule &&
        SpringRangeNotAvailable(info.lowerSpring, info.upperSpring, info.supplyPressure)) {
        texts.frictionPercent = texts.lowerSpring = texts.upperSpring = kNotAvailableText;
        return;
    }
    // A range of no width has no percentage (it would divide by zero).
    texts.frictionPercent =
        span == 0.0F ? kNotAvailableText
                     : kv::hartcmds::StringPrintf("%.1f", std::fabs(info.friction * 100.0F / span));
    texts.lowerSpring = kv::hartcmds::StringPrintf("%.2f", info.lowerSpring);
    texts.upperSpring = kv::hartcmds::StringPrintf("%.2f", info.upperSpring);
}

std::string DiagInfoModel::AsCsv() const {
    const DiagInfoTexts& current = m_columns[0];
    std::string text = ",Current Signature,,Signature 1,,Signature 2,\r\nSpeed";
    for (const DiagInfoTexts& column : m_columns) {
        text += "," + column.speed + ",";
    }
    text += "\r\nResponse Open," + current.responseOpen + ",s,,,,\r\n";
    text += "Response Closed," + current.responseClosed + ",s,,,,\r\n";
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

}  // namespace kv::appkit

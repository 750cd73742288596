#include "check/CheckPageModel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ostream>

#include "helpers/NumericEntry.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"

namespace kv::appkit {

namespace {

std::string Shown(const CheckField& field, int decimals, double value) {
    char text[64];
    if (field.value == CheckValue::Real || field.scale != 1.0) {
        std::snprintf(text, sizeof text, "%.*f", decimals, value * field.scale);
    } else {
        std::snprintf(text, sizeof text, "%d", static_cast<int>(value * field.scale));
    }
    return text;
}

}  // namespace

bool operator==(const CheckMenuItem& a, const CheckMenuItem& b) {
    const bool sameText = (a.textSymbol == nullptr || b.textSymbol == nullptr)
                              ? a.textSymbol == b.textSymbol
                              : std::strcmp(a.textSymbol, b.textSymbol) == 0;
    return a.id == b.id && sameText && a.greyed == b.greyed;
}

std::ostream& operator<<(std::ostream& out, const CheckMenuItem& item) {
    return out << "{" << item.id << ", " << (item.textSymbol != nullptr ? item.textSymbol : "-")
               << (item.greyed ? ", greyed}" : "}");
}

CheckPageModel::CheckPageModel(const std::vector<CheckField>& fields, CheckDevice& device,
                               CheckOptions options)
    : m_fields(fields), m_device(device), m_options(options) {}

void CheckPageModel::OnInitDialog() {
    m_ipSet = false;
    m_initialised = true;
}

std::vector<std::string> CheckPageModel::Readings(bool resetPressure) {
    const bool zeroPressure = resetPressure && !m_device.PressureSensorsFitted();
    std::vector<std::string> texts;
    texts.reserve(m_fields.size());
    for (const CheckField& field : m_fields) {
        if (field.pressure && zeroPressure) {
            m_device.SetNumber(field, 0.0);
        }
        texts.push_back(Shown(field, m_device.Decimals(field), m_device.Number(field)));
    }
    return texts;
}

std::optional<CheckPageModel::Tick> CheckPageModel::OnTimer() {
    if (m_device.DisplayCode() == m_options.noAnswerDisplay) {
        return std::nullopt;
    }
    if (m_device.ReadRawBusy()) {
        return Tick{m_options.busyRetry, std::nullopt};
    }
    return Tick{m_options.period, Readings(true)};
}

bool CheckPageModel::SetIP(const std::string& entry) {
    kv::platform::Notifier& notifier = kv::platform::GetNotifier();
    std::optional<std::int32_t> value = kv::devframework::ParseIntegerEntry(entry);
    if (!value && m_options.nonNumberIsZero) {
        value = 0;
    }
    if (!value) {
        notifier.MessageBox(kv::devframework::kIntegerEntryMessage, m_options.title, MB_OK);
        return false;
    }
    if (*value > m_options.ipHighest || *value < m_options.ipLowest) {
        notifier.MessageBox(std::string(kv::rc::ProgramText(m_options.rangeSymbol)),
                            m_options.title, MB_OK | MB_ICONWARNING);
        return false;
    }
    if (notifier.MessageBox(std::string(kv::rc::ProgramText("sCMON1b")), m_options.title,
                            MB_OKCANCEL) != IDOK) {
        return false;
    }
    // A refused write leaves the loop in control, so the page does not claim the I/P.
    m_ipSet = m_device.WriteIP(std::min(*value, m_options.ipHighestSent));
    return m_ipSet;
}

void CheckPageModel::UnSetIP() {
    // A refused write leaves the I/P held: the page keeps showing it and hands it back again
    // when it is left.
    if (m_device.WriteIP(m_options.ipRelease)) {
        m_ipSet = false;
    }
}

void CheckPageModel::UnsetIPIfSet() {
    if (m_ipSet && m_initialised) {
        UnSetIP();
    }
}

void CheckPageModel::EnableControls(bool editable) {
    m_editable = editable && m_device.UserLevel() >= m_options.editingLevel;
}

std::vector<CheckMenuItem> CheckPageModel::MenuItems(bool trendDetachable) const {
    const int level = m_device.UserLevel();
    const bool off = !m_editable;
    const bool ipGreyed = off || level < m_options.setIPLevel;
    const bool strokeGreyed = off || level < m_options.strokeLevel;
    std::vector<CheckMenuItem> items = {
        {kCheckSetIP, "sCL5_43", ipGreyed},
        {kCheckUnSetIP, "sCL5_44", ipGreyed},
    };
    if (m_options.reportItems) {
        items.insert(items.end(), {{kCheckMenuSeparator, nullptr},
                                   {kCheckReportSetup, "sCL5_34"},
                                   {kCheckReport, "sCL5_35"}});
    } else {
        items.insert(items.end(), {{kCheckFullOpen, "sCL5_15", strokeGreyed},
                                   {kCheckFullClosed, "sCL5_16", strokeGreyed}});
    }
    items.insert(items.end(), {{kCheckMenuSeparator, nullptr},
                               {kCheckDetachTrend, "sCL5_28", !trendDetachable},
                               {kCheckHelp, "sCL5_23"}});
    return items;
}

}  // namespace kv::appkit

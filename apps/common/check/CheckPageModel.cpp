/*
 * Turns the device's bound bytes into read-out texts and carries out the page's reads and writes.
 * One block serves all the timer's reads, and its status tells OnTimer whether the last read is
 * pending, found the server busy or has ended; the texts are taken before the next request goes
 * out. Set and UnSet I/P share WriteIP, and the page counts the I/P as held or released by what
 * the device answered. The menu's greying combines the editable flag with the user level.
 */
#include "check/CheckPageModel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <utility>

#include "helpers/NumericEntry.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "server/HostOrderBytes.h"

namespace kv::appkit {

namespace {

// A scaled integer is shown with decimals like a real one: raw 253 with scale 0.1 and one decimal
// gives 25.3. With scale 1.0 an integer is shown whole, and the decimals are ignored.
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

// The order here is the order of the read-outs and of the texts from Readings. The temperature's
// type and scale are parameters applied alike to the board, minimum and maximum rows.
std::vector<CheckField> StopsAndIPCheckFields(CheckValue temperature, double temperatureScale) {
    return {
        {1090, "Position (%)", "Pos"},
        {1091, "Lower Stop", "LowPosStop", CheckValue::Int16},
        {1092, "Raw Position", "RawPosition", CheckValue::Int16},
        {1093, "Upper Stop", "HighPosStop", CheckValue::Int16},
        {1094, "Current (mA)", "Sig"},
        {1095, "Raw Signal", "RawSignal", CheckValue::Int16},
        {1096, "Board Temp (C)", "Temp", temperature, temperatureScale},
        {1097, "Min Temp (C)", "LowTemp", temperature, temperatureScale},
        {1098, "Max Temp (C)", "HighTemp", temperature, temperatureScale},
        {1099, "I/P", "IPOutput", CheckValue::UInt16},
        {1018, "Pressure", "Pres", CheckValue::Real, 1.0, true},
    };
}

// The field's value type must match the bound variable in width and sign: the two bytes FF FF read
// as -1 for Int16 and as 65535 for UInt16.
double CheckDevice::Number(const CheckField& field) const {
    switch (field.value) {
        case CheckValue::Int16:
            return ReadHostOrder<std::int16_t>(BoundBytes(field.source));
        case CheckValue::UInt16:
            return ReadHostOrder<std::uint16_t>(BoundBytes(field.source));
        case CheckValue::Real:
            break;
    }
    return ReadHostOrder<float>(BoundBytes(field.source));
}

// Writes a float whatever the field's value type says, so the field must be a Real one. Readings
// uses it to zero the pressure.
void CheckDevice::SetNumber(const CheckField& field, double value) {
    WriteHostOrder(BoundBytes(field.source), static_cast<float>(value));
}

bool operator==(const CheckMenuItem& a, const CheckMenuItem& b) {
    // strcmp must not be given a null, and separators have no text: two nulls are equal, a null
    // and a text are not.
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
    : m_fields(fields), m_device(device), m_options(options) {
    // Any status but pending lets the first OnTimer show the bound values and send a read at once.
    m_readBlock.SetStatus(kBlockServerBusy);  // nothing asked yet
}

void CheckPageModel::OnInitDialog() {
    m_ipSet = false;
    m_initialised = true;
}

std::vector<std::string> CheckPageModel::Readings(bool resetPressure) {
    // Without sensors the zero goes into the bound value itself, not just into the text, and only
    // when the caller asks for it, as the timer does.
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
    // Nothing is sent while the device does not answer, and the time counted for a pending read
    // stays as it was.
    if (m_device.DisplayCode() == m_options.noAnswerDisplay) {
        return std::nullopt;
    }
    if (m_readBlock.Status() == kBlockPending) {
        // The server's thread may still be writing the last reply into the bound values. A read
        // that has had a whole period is given up (its block kept) and a new one sent.
        m_pendingFor += m_options.busyRetry;
        // With a retry of 100 ms and a period of 1000 ms, nine pending ticks only wait and the
        // tenth reaches 1000 and sends anew. No readings are returned on this path, as the values
        // may be half written.
        if (m_pendingFor < m_options.period) {
            return Tick{m_options.busyRetry, std::nullopt};
        }
        m_device.Send(kCheckReadRawData, m_readBlock.ForRequest());
        m_pendingFor = std::chrono::milliseconds{0};
        return Tick{
            m_readBlock.Status() == kBlockServerBusy ? m_options.busyRetry : m_options.period,
            std::nullopt};
    }
    m_pendingFor = std::chrono::milliseconds{0};
    // The last read has ended (answered, or failed and left the last values): its values are
    // complete now, before the next request may change them.
    std::vector<std::string> readings = Readings(true);
    m_device.Send(kCheckReadRawData, m_readBlock.ForRequest());
    // The texts just made are dropped when the server is busy. The next tick finds a status that
    // is not pending, so it makes them again and retries the request.
    if (m_readBlock.Status() == kBlockServerBusy) {
        return Tick{m_options.busyRetry, std::nullopt};
    }
    return Tick{m_options.period, std::move(readings)};
}

bool CheckPageModel::WriteIP(int value) {
    // The value has to be in the bound bytes before the send, which is given only the command and
    // the block. Callers keep it within 16 bits.
    WriteHostOrder(m_device.BoundBytes("IPOut"), static_cast<std::uint16_t>(value));
    // Taken only when the device answered: a refusal or a lost reply leaves the loop in control.
    CmdCtrlBlock block(1, 1);
    m_device.Send(kCheckWriteIP, block);
    return block.m_Status == kBlockAnswered && block.IsResponseOk();
}

bool CheckPageModel::SetIP(const std::string& entry) {
    kv::platform::Notifier& notifier = kv::platform::GetNotifier();
    std::optional<std::int32_t> value = kv::devframework::ParseIntegerEntry(entry);
    // An entry that is no number becomes 0 only with this option, and that 0 still has to pass the
    // range check below.
    if (!value && m_options.nonNumberIsZero) {
        value = 0;
    }
    if (!value) {
        notifier.MessageBox(kv::devframework::kIntegerEntryMessage, m_options.title, MB_OK);
        return false;
    }
    // The range accepted can reach above the highest value sent: with limits of 4100 and 4095, an
    // entry of 4098 is accepted and goes out as 4095.
    if (*value > m_options.ipHighest || *value < m_options.ipLowest) {
        notifier.MessageBox(std::string(kv::rc::ProgramText(m_options.rangeSymbol)),
                            m_options.title, MB_OK | MB_ICONWARNING);
        return false;
    }
    // The user confirms after the checks and before the write; on cancel nothing is sent and the
    // held state stays as it was.
    if (notifier.MessageBox(std::string(kv::rc::ProgramText("sCMON1b")), m_options.title,
                            MB_OKCANCEL) != IDOK) {
        return false;
    }
    // A refused write leaves the loop in control, so the page does not claim the I/P.
    m_ipSet = WriteIP(std::min(*value, m_options.ipHighestSent));
    return m_ipSet;
}

void CheckPageModel::UnSetIP() {
    // A refused write leaves the I/P held: the page keeps showing it and hands it back again
    // when it is left.
    if (WriteIP(m_options.ipRelease)) {
        m_ipSet = false;
    }
}

void CheckPageModel::UnsetIPIfSet() {
    if (m_ipSet && m_initialised) {
        UnSetIP();
    }
}

void CheckPageModel::EnableControls(bool editable) {
    // The level is read when this is called, so a later change of level reaches the entry only
    // with the next call. MenuItems reads the level afresh but still needs this flag.
    m_editable = editable && m_device.UserLevel() >= m_options.editingLevel;
}

std::vector<CheckMenuItem> CheckPageModel::MenuItems(bool trendDetachable) const {
    const int level = m_device.UserLevel();
    const bool off = !m_editable;
    // Set I/P and the strokes have separate levels: with 2 for the I/P and 1 for the strokes, a
    // user of level 1 on an editable page gets only the strokes.
    const bool ipGreyed = off || level < m_options.setIPLevel;
    const bool strokeGreyed = off || level < m_options.strokeLevel;
    std::vector<CheckMenuItem> items = {
        {kCheckSetIP, "sCL5_43", ipGreyed},
        {kCheckUnSetIP, "sCL5_44", ipGreyed},
    };
    // The report items take the place of the strokes, after a separator of their own, and are not
    // greyed by level.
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

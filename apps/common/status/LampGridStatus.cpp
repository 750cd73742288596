#include "status/LampGridStatus.h"

#include <algorithm>
#include <utility>

#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Notifier.h"

namespace kv::appkit {

LampGridStatus::LampGridStatus(LampGridOptions options, LampGridView& view)
    : m_options(std::move(options)),
      m_view(view),
      m_cache(m_options.byteNames.size(), 0),
      m_valueLit(m_options.valueLamps.size(), 0) {}

void LampGridStatus::OnInitDialog() {
    const std::vector<StatusLamp> lamps = m_options.lamps();
    for (std::size_t i = 0; i < lamps.size(); ++i) {
        m_view.SetLampColors(i, lamps[i].litColor, lamps[i].unlitColor);
    }
    m_cache.assign(m_options.byteNames.size(), 0);
    m_valueLit.assign(m_options.valueLamps.size(), 0);
}

void LampGridStatus::OnSetActive() {
    ShowStatus(true);
    m_view.SetTimer(m_options.timerId, m_options.period);
}

void LampGridStatus::OnKillActive() {
    m_view.KillTimer(m_options.timerId);
}

void LampGridStatus::OnTimer(int id) {
    if (id != m_options.timerId) {
        return;
    }
    m_view.KillTimer(id);
    ShowStatus(false);
    m_view.SetTimer(id, m_options.period);
}

void LampGridStatus::ShowStatus(bool force) {
    if (m_options.displayCode && m_options.displayCode() == m_options.noAnswerDisplay) {
        return;
    }
    // Shown as the reply left the bytes, also after a failed read: the lamps then repeat the
    // values the bytes held before.
    CmdCtrlBlock block(1, 0);
    m_options.send(m_options.readCommand, block);
    const std::vector<StatusLamp> lamps = m_options.lamps();
    std::vector<std::uint8_t> bytes(m_options.byteNames.size());
    for (std::size_t b = 0; b < bytes.size(); ++b) {
        bytes[b] = m_options.readByte(m_options.byteNames[b]);
        if (!force && bytes[b] == m_cache[b]) {
            continue;
        }
        for (std::size_t i = 0; i < lamps.size(); ++i) {
            if (lamps[i].byte == b && !IsValueLamp(i)) {
                m_view.SetLampLit(i, (bytes[b] >> lamps[i].bit & 1) != 0);
            }
        }
        if (b == m_options.labelByte && m_options.labels) {
            for (const StatusLabel& label : m_options.labels()) {
                m_view.ShowLabel(label);
            }
        }
    }
    m_cache = std::move(bytes);
    ShowValueLamps(force);
    m_view.Repaint();
}

bool LampGridStatus::IsValueLamp(std::size_t lamp) const {
    return std::ranges::any_of(m_options.valueLamps,
                               [lamp](const ValueLamp& value) { return value.lamp == lamp; });
}

void LampGridStatus::ShowValueLamps(bool force) {
    for (std::size_t v = 0; v < m_options.valueLamps.size(); ++v) {
        const ValueLamp& value = m_options.valueLamps[v];
        // NaN compares false: a value the device did not give leaves the lamp dark.
        const char lit = m_options.readValue(value.name) < value.below ? 1 : 0;
        if (force || lit != m_valueLit[v]) {
            m_view.SetLampLit(value.lamp, lit != 0);
        }
        m_valueLit[v] = lit;
    }
}

void LampGridStatus::OnClear(std::size_t index) {
    if (index >= m_options.clears.size()) {
        return;
    }
    const StatusClear& clear = m_options.clears[index];
    if (kv::platform::GetNotifier().MessageBox(clear.question, m_options.caption, MB_YESNO) !=
        IDYES) {
        return;
    }
    m_view.KillTimer(m_options.timerId);
    if (clear.flag >= 0) {
        m_options.writeByte(m_options.clearFlagName, static_cast<std::uint8_t>(clear.flag));
    }
    CmdCtrlBlock block(1, 1);
    m_options.send(m_options.clearCommand, block);
    ShowStatus(false);
    m_view.SetTimer(m_options.timerId, m_options.period);
}

}  // namespace kv::appkit

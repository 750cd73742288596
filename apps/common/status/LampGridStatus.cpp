/*
 * Polls a device through the functions in its options and passes the changes to the view.
 * Activation does a forced read that sets every lamp, then starts the timer; each tick reads again
 * and touches only what differs from the cached bytes and value states. Clearing faults uses the
 * same read afterwards. The timer is stopped around the exchanges of a tick or a clear and
 * restarted when they are done.
 */
#include "status/LampGridStatus.h"

#include <utility>

#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Notifier.h"

namespace kv::appkit {

// The caches are sized from m_options because the parameter has been moved from, so m_options must
// be declared before them.
LampGridStatus::LampGridStatus(LampGridOptions options, LampGridView& view)
    : m_options(std::move(options)),
      m_view(view),
      m_cache(m_options.byteNames.size(), 0),
      m_valueLit(m_options.valueLamps.size(), 0) {}

void LampGridStatus::OnInitDialog() {
    TakeLampTable();
    for (std::size_t i = 0; i < m_lamps.size(); ++i) {
        m_view.SetLampColors(i, m_lamps[i].litColor, m_lamps[i].unlitColor);
    }
    m_cache.assign(m_options.byteNames.size(), 0);
    m_valueLit.assign(m_options.valueLamps.size(), 0);
}

void LampGridStatus::OnSetActive() {
    ShowStatus(true);
    m_view.SetTimer(m_options.timerId, m_options.period);
    // Permission is asked only on activation, and OnClear relies on the stored answer until the
    // next one.
    if (m_options.clearAllowed) {
        m_clearsEnabled = m_options.clearAllowed();
        m_view.EnableClears(m_clearsEnabled);
    }
}

void LampGridStatus::OnKillActive() {
    m_view.KillTimer(m_options.timerId);
}

void LampGridStatus::OnTimer(int id) {
    if (id != m_options.timerId) {
        return;
    }
    // Restarting after the read makes the period count from its end, however long the exchange
    // took.
    m_view.KillTimer(id);
    ShowStatus(false);
    m_view.SetTimer(id, m_options.period);
}

void LampGridStatus::ShowStatus(bool force) {
    // This return comes before any exchange, so even a forced call then leaves the lamps as they
    // were.
    if (m_options.displayCode && m_options.displayCode() == m_options.noAnswerDisplay) {
        return;
    }
    // Shown as the reply left the bytes, also after a failed read: the lamps then repeat the
    // values the bytes held before.
    CmdCtrlBlock block(1, 0);
    m_options.send(m_options.readCommand, block);
    if (force) {
        TakeLampTable();
    }
    for (std::size_t b = 0; b < m_cache.size(); ++b) {
        const std::uint8_t byte = m_options.readByte(m_options.byteNames[b]);
        if (!force && byte == m_cache[b]) {
            continue;
        }
        m_cache[b] = byte;
        for (std::size_t i = 0; i < m_lamps.size(); ++i) {
            if (m_lamps[i].byte == b && m_valueLamp[i] == 0) {
                // The shift binds before the mask: byte 0x05 lights the lamp of bit 2 and leaves
                // that of bit 1 dark. Value lamps are skipped because ShowValueLamps sets them.
                m_view.SetLampLit(i, (byte >> m_lamps[i].bit & 1) != 0);
            }
        }
        if (b == m_options.labelByte && m_options.labels) {
            for (const StatusLabel& label : m_options.labels()) {
                m_view.ShowLabel(label);
            }
        }
    }
    ShowValueLamps(force);
    m_view.Repaint();
}

void LampGridStatus::TakeLampTable() {
    m_lamps = m_options.lamps();
    // Flags run parallel to m_lamps and are rebuilt with it, so both always have the same length.
    m_valueLamp.assign(m_lamps.size(), 0);
    for (const ValueLamp& value : m_options.valueLamps) {
        if (value.lamp < m_valueLamp.size()) {
            m_valueLamp[value.lamp] = 1;
        }
    }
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
    if (index >= m_options.clears.size() || !m_clearsEnabled) {
        return;
    }
    const StatusClear& clear = m_options.clears[index];
    if (!clear.question.empty() && kv::platform::GetNotifier().MessageBox(
                                       clear.question, m_options.caption, MB_YESNO) != IDYES) {
        return;
    }
    m_view.KillTimer(m_options.timerId);
    // A negative flag means the clear has no byte to write; otherwise it is written before the
    // command goes out.
    if (clear.flag >= 0) {
        m_options.writeByte(m_options.clearFlagName, static_cast<std::uint8_t>(clear.flag));
    }
    CmdCtrlBlock block(1, 1);
    m_options.send(m_options.clearCommand, block);
    // Reading at once shows the result of the clear without waiting a full period.
    ShowStatus(false);
    m_view.SetTimer(m_options.timerId, m_options.period);
}

}  // namespace kv::appkit

#pragma once
// An instrument behind the device simulator's MTL multiplexer, for the line tests of a program
// started over a multiplexer: the multiplexer at its node on the host's line (the line the
// pseudo-terminal serves), the instrument alone on a loop of its own, and the "-m" switch that
// starts the program there. While the loop is marked busy the multiplexer refuses the requests
// wrapped for the instrument with code 32 and no data, which the server reports as a busy
// multiplexer (-8). The multiplexer must outlive the serving of the host's line.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "kv/hartsim/DeviceState.h"
#include "kv/hartsim/LineSimulator.h"
#include "kv/hartsim/MtlMultiplexer.h"

namespace kv::appkit::test {

class MtlInstrumentLine {
public:
    static constexpr std::uint8_t kNode = 1;
    static constexpr std::uint8_t kSubNode = 2;
    static constexpr std::uint8_t kLoop = 3;
    static constexpr std::uint8_t kMtlType = 0;

    // An exchange on the instrument's loop takes about this long (1200 baud, both frames and
    // the turnaround); meanwhile the multiplexer answers with delayed responses.
    static constexpr std::chrono::milliseconds kLoopExchange{250};

    // The multiplexer on `host`, `instrument` on its loop with its own polling address.
    MtlInstrumentLine(kv::hartsim::LineSimulator& host, const kv::hartsim::DeviceState& instrument)
        : m_mux(Options()) {
        m_mux.Install(host, host.AddDevice(kv::hartsim::MtlDevice(kNode)));
        m_index = m_mux.AddInstrument(kSubNode, kLoop, instrument);
    }
    MtlInstrumentLine(const MtlInstrumentLine&) = delete;
    MtlInstrumentLine& operator=(const MtlInstrumentLine&) = delete;

    // The instrument's loop; the instrument is its device Index().
    kv::hartsim::LineSimulator& Loop() { return m_mux.Loop(kSubNode, kLoop); }
    std::size_t Index() const { return m_index; }
    void SetBusy(bool busy) { m_mux.SetLoopBusy(kSubNode, kLoop, busy); }
    // The instrument's next `count` requests refused as busy, then passed again.
    void RefuseNext(std::size_t count) { m_mux.RefuseNextPasses(kSubNode, kLoop, count); }
    // The requests for the instrument the multiplexer refused as busy so far.
    std::size_t BusyRefusals() const { return m_mux.BusyPassRefusals(); }

    // `poll` (a program's busy watch) with the instrument's loop busy, through all of the
    // server's tries, for each of the first `count` polls made while `from()` holds (empty: from
    // the first); the verdicts of those polls go into `verdicts`. The line must outlive it.
    template <class Verdict>
    std::function<Verdict()> BusyForPolls(std::function<Verdict()> poll, std::size_t count,
                                          std::vector<Verdict>& verdicts,
                                          std::function<bool()> from = {}) {
        return [this, poll = std::move(poll), count, &verdicts, from = std::move(from)] {
            const bool busy = (!from || from()) && verdicts.size() < count;
            SetBusy(busy);
            const Verdict verdict = poll();
            SetBusy(false);
            if (busy) {
                verdicts.push_back(verdict);
            }
            return verdict;
        };
    }

    // The program's switch: node, sub-node, loop and type in hexadecimal pairs.
    static std::string Switch() {
        char text[16] = {};
        std::snprintf(text, sizeof text, "-m%02X%02X%02X%02X", kNode, kSubNode, kLoop, kMtlType);
        return text;
    }

private:
    static kv::hartsim::MtlOptions Options() {
        kv::hartsim::MtlOptions options;
        options.responseDelay = kLoopExchange;
        return options;
    }

    kv::hartsim::MtlMultiplexer m_mux;
    std::size_t m_index = 0;
};

}  // namespace kv::appkit::test

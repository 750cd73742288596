#include "setup/Jvp1AutoTune.h"

#include <cstdint>

#include "setup/BoundProcedureTasks.h"

namespace kv::jvp {

namespace {

constexpr kv::appkit::TuneReason kResultReasons[] = {
    {45, "sCL2_16"},
    {55, "sCL2_12"},
    {66, "sCL2_13"},
    {77, "sCL2_14"},
};

// The step the device runs at the end of its tuning, recorded in its data buffer.
constexpr double kCheckStepStart = 50.0;
constexpr double kCheckStepEnd = 55.0;
constexpr int kCheckStepSeconds = 6;

class FinishTuning {
public:
    FinishTuning(kv::appkit::SetupDevice& device, kv::appkit::ProcedureHooks hooks)
        : m_device(device), m_hooks(std::move(hooks)) {}

    void operator()(kv::appkit::SetupRunner& runner, int row) {
        using End = kv::appkit::SetupRunner::End;
        const kv::appkit::ProcedurePid before = Pid();
        const std::string reason = ReadResultAndWriteBack();
        if (!reason.empty()) {
            Message(kv::appkit::TuneFailedText(reason));
            if (kv::appkit::IsTuningExchangeLost(reason)) {
                runner.EndLost();
            }
            runner.EndTask(row, End::Failed);
            return;
        }
        WaitCursor(true);
        if (m_hooks.reloadTuning) {
            m_hooks.reloadTuning();
        }
        runner.EndTask(row, End::Finished);
        const bool checkStep = Offline() || ReadCheckStep();
        WaitCursor(false);
        if (!checkStep) {
            // The tuning stands, but what it was checked with could not be read.
            runner.EndTask(row, End::Failed);
        } else if (!Offline() && m_hooks.showGraph) {
            m_hooks.showGraph();
        }
        if (m_hooks.showPidValues) {
            m_hooks.showPidValues(before, Pid());
        }
    }

private:
    // 216 brings the tuned values and, in "Damping", the result code; the damping the device
    // had is written back with the rest in any case. Returns the failure's reason (empty for
    // a success).
    std::string ReadResultAndWriteBack() {
        const double kept = m_device.Get("Damping");
        return kv::appkit::EndTuning(
            m_device, [this] { return kv::appkit::ReadTunedValues(m_device); },
            [this, kept] {
                const auto code =
                    static_cast<std::int16_t>(static_cast<int>(m_device.Get("Damping")));
                m_device.Set("Damping", kept);
                return Jvp1TuneResultText(code);
            });
    }

    bool ReadCheckStep() {
        const auto& collect = m_hooks.collection.collectStepResponse;
        return collect && collect(kCheckStepStart, kCheckStepEnd, kCheckStepSeconds);
    }

    kv::appkit::ProcedurePid Pid() {
        return kv::appkit::ReadProcedurePid(
            m_device, m_hooks.deadZonePercent ? m_hooks.deadZonePercent() : 0.0);
    }
    bool Offline() const { return m_hooks.offline && m_hooks.offline(); }
    void Message(const std::string& text) const {
        if (m_hooks.message) {
            m_hooks.message(text);
        }
    }
    void WaitCursor(bool on) const {
        if (m_hooks.waitCursor) {
            m_hooks.waitCursor(on);
        }
    }

    kv::appkit::SetupDevice& m_device;
    kv::appkit::ProcedureHooks m_hooks;
};

}  // namespace

std::string Jvp1TuneResultText(int resultCode) {
    return resultCode == 0 ? std::string() : kv::appkit::TuneReasonText(resultCode, kResultReasons);
}

std::function<void(kv::appkit::SetupRunner& runner, int row)> Jvp1FinishAutoTune(
    kv::appkit::SetupDevice& device, const kv::appkit::ProcedureHooks& hooks) {
    return FinishTuning(device, hooks);
}

}  // namespace kv::jvp

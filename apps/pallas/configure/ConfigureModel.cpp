#include "configure/ConfigureModel.h"

#include <utility>

#include "configure/ConfigurePanel.h"
#include "device/CHartDevice.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Clock.h"
#include "kv/platform/Notifier.h"
#include "settings/ApplicationRegistry.h"
#include "setup/SetupRunner.h"
#include "startup/PallasCommon.h"
#include "status/PageValues.h"

namespace kv::pallas {

namespace {

// One step of the configuration read: a HART command (with its sub-command for 31), or a
// canned command by name.
struct ReadStep {
    int command;
    int sub;
    const char* canned;
};

constexpr ReadStep kConfigurationRead[] = {
    {128, kNoSubCommand, nullptr},
    {146, kNoSubCommand, nullptr},
    {154, kNoSubCommand, nullptr},
    {kExpanded, 772, nullptr},
    {kExpanded, 774, nullptr},
    {kExpanded, 798, nullptr},
    {159, kNoSubCommand, nullptr},
    {7, kNoSubCommand, nullptr},
    {74, kNoSubCommand, nullptr},
    {134, kNoSubCommand, nullptr},
    {15, kNoSubCommand, nullptr},
    {170, kNoSubCommand, nullptr},
    {0, 0, "zRead Primary variable LUT Values_1"},
    {0, 0, "zRead Primary variable LUT Values_2"},
    {0, 0, "zRead Primary variable LUT Values_3"},
    {0, 0, "zRead Primary variable LUT Values_4"},
    {0, 0, "zRead Primary variable LUT Values_5"},
    {0, 0, "zRead Primary variable LUT Values_6"},
    {0, 0, "zRead Primary variable LUT Values_7"},
    {0, 0, "zRead Primary variable LUT Values_8"},
    {kExpanded, 512, nullptr},
    {142, kNoSubCommand, nullptr},
    {169, kNoSubCommand, nullptr},
    {140, kNoSubCommand, nullptr},
    {168, kNoSubCommand, nullptr},
    {kExpanded, 64512, nullptr},
    {138, kNoSubCommand, nullptr},
    {190, kNoSubCommand, nullptr},
};

// The tabs whose panels check their entries when they are hidden.
bool ValidatesOnHide(int tab) {
    return tab == kTabPower || tab == kTabWireless || tab == kTabWired;
}

// What one 133 says of the adapter's sub-device list: done (the list, or an error the adapter
// means), still being built, or nothing.
enum class ListPoll { Done, Building, Unanswered };

ListPoll ListPollOf(const CmdCtrlBlock& block) {
    // A reply lost, garbled or too late says nothing of the list (the block is not answered and
    // its response word is cleared), so it must not read as a finished list.
    if (block.m_Status != kStatusAnswered) {
        return ListPoll::Unanswered;
    }
    return IsBusyCode(ResponseCode(block)) ? ListPoll::Building : ListPoll::Done;
}

}  // namespace

ConfigureModel::ConfigureModel(ConfigureFrame frame) : m_frame(std::move(frame)) {}

void ConfigureModel::SetPanel(int tab, ConfigurePanel* panel) {
    m_panels.at(static_cast<std::size_t>(tab)) = panel;
}

ConfigurePanel* ConfigureModel::Panel(int tab) const {
    return m_panels.at(static_cast<std::size_t>(tab));
}

template <class F>
auto ConfigureModel::InFrame(F&& operation) {
    return InConfigureFrame(m_frame, std::forward<F>(operation));
}

void ConfigureModel::Initialise() {
    m_current = kTabPower;
    m_modified.fill(0);
    m_buttons = ConfigureButtons{};
    onShowTab(m_current);
}

void ConfigureModel::HideCurrentPanel() {
    if (ValidatesOnHide(m_current)) {
        if (ConfigurePanel* panel = Panel(m_current); panel != nullptr) {
            // The result does not keep the tab: a bad entry is told, and nothing is stored (the
            // entries go to the device variables with the tab's Apply only).
            static_cast<void>(panel->CheckEntries());
        }
    }
}

void ConfigureModel::SelectTab(int tab) {
    if (tab < 0 || tab >= kConfigureTabs) {
        return;
    }
    HideCurrentPanel();
    m_buttons.applyText = "Apply";
    m_buttons.autoBurstShown = false;
    m_buttons.readAtOwnPlace = false;
    if (tab == kTabBurst) {
        m_buttons.applyText = "Apply Burst Msg";
        m_buttons.autoBurstShown = true;
        m_buttons.readAtOwnPlace = true;
    }
    m_current = tab;
    onShowTab(tab);
    m_buttons.applyEnabled = Modified(tab);
    UpdateApplyAllButton();
}

void ConfigureModel::UpdateApplyAllButton() {
    m_buttons.applyAllEnabled = false;
    for (const int flag : m_modified) {
        m_buttons.applyAllEnabled = m_buttons.applyAllEnabled || flag != 0;
    }
}

void ConfigureModel::OnPanelModified(bool modified) {
    // The report carries no sender: it marks whichever tab is visible.
    if (modified) {
        m_modified[static_cast<std::size_t>(m_current)] = 1;
        m_buttons.applyEnabled = true;
        m_buttons.applyAllEnabled = true;
        if (m_current == kTabBurst) {
            m_buttons.autoBurstEnabled = true;
        }
        return;
    }
    m_buttons.applyEnabled = false;
    m_modified[static_cast<std::size_t>(m_current)] = 0;
    UpdateApplyAllButton();
}

bool ConfigureModel::ApplyPanel() {
    const int tab = m_current;
    const bool applied = InFrame([&] {
        m_frame.lamp(true);
        m_frame.pump();
        ConfigurePanel* panel = Panel(tab);
        // A tab without a panel (Time) has nothing to write.
        const bool ok = panel == nullptr || panel->ApplyToDevice();
        if (tab == kTabBurst) {
            m_buttons.autoBurstEnabled = false;
        }
        return ok;
    });
    if (applied) {
        m_buttons.applyEnabled = false;
        m_modified[static_cast<std::size_t>(tab)] = 0;
    }
    UpdateApplyAllButton();
    return applied;
}

void ConfigureModel::ApplyAutoBurst() {
    InFrame([&] {
        if (ConfigurePanel* panel = Panel(kTabBurst); panel != nullptr) {
            static_cast<void>(panel->ApplyAutoBurst());
        }
    });
    // The tab counts as applied whatever the result.
    m_buttons.autoBurstEnabled = false;
    m_buttons.applyEnabled = false;
    m_modified[kTabBurst] = 0;
    UpdateApplyAllButton();
}

void ConfigureModel::Read() {
    const int tab = m_current;
    m_buttons.readEnabled = false;
    InFrame([&] {
        if (ConfigurePanel* panel = Panel(tab); panel != nullptr) {
            panel->UpdateFromDevice(true);
        }
        if (tab == kTabBurst) {
            m_buttons.autoBurstEnabled = false;
        }
    });
    m_modified[static_cast<std::size_t>(tab)] = 0;
    m_buttons.applyEnabled = false;
    UpdateApplyAllButton();
    m_buttons.readEnabled = true;
}

void ConfigureModel::ApplyAll() {
    if (kv::platform::GetNotifier().MessageBox(
            kApplyAllQuestion, kv::devframework::RegisteredApplication().productTitle,
            MB_OKCANCEL) != IDOK) {
        return;
    }
    // The adapter's identity first, written whether it changed or not.
    if (ConfigurePanel* info = Panel(kTabAdapterInfo); info != nullptr) {
        if (!info->ValidateEntries()) {
            SelectTab(kTabAdapterInfo);
            return;
        }
        if (info->ApplyToDevice()) {
            m_modified[kTabAdapterInfo] = 0;
        }
    }
    // A write-protected adapter takes nothing more.
    if (PageInteger("write_protect_mode") == 1) {
        return;
    }
    for (const int tab : {kTabPower, kTabWireless, kTabWired}) {
        if (ConfigurePanel* panel = Panel(tab); panel != nullptr && !panel->ValidateEntries()) {
            SelectTab(tab);
            return;
        }
    }
    InFrame([&] {
        for (const int tab : {kTabPower, kTabWireless, kTabWired, kTabLoopCurrent, kTabBurst,
                              kTabEvents, kTabTime}) {
            if (!Modified(tab)) {
                continue;
            }
            ConfigurePanel* panel = Panel(tab);
            if (panel == nullptr || panel->ApplyAllToDevice()) {
                m_modified[static_cast<std::size_t>(tab)] = 0;
            }
        }
    });
    // Also when a tab failed: its flag stays and its next change enables the buttons again.
    m_buttons.applyAllEnabled = false;
    m_buttons.applyEnabled = false;
}

void ConfigureModel::RefreshPanel(int tab) {
    if (ConfigurePanel* panel = Panel(tab); panel != nullptr) {
        panel->UpdateFromDevice(false);
    }
}

void ConfigureModel::RefreshAllPanels(bool pageHasWindow) {
    for (int tab = 0; tab < kConfigureTabs; ++tab) {
        RefreshPanel(tab);
    }
    if (pageHasWindow) {
        m_modified.fill(0);
        m_buttons.autoBurstEnabled = false;
        m_buttons.applyEnabled = false;
        m_buttons.applyAllEnabled = false;
    }
}

void ConfigureModel::RefreshCurrentTab(bool pageActive) {
    if (pageActive && m_current != kTabEvents) {
        RefreshPanel(m_current);
    }
}

int ResponseCode(const CmdCtrlBlock& block) {
    constexpr int kResponseCodeMask = 0xFF;
    return (block.m_RspWord >> kResponseCodeShift) & kResponseCodeMask;
}

bool IsBusyCode(int code) {
    return code == 32 || code == 33 || code == 34;
}

void LampStep(const ConfigureFrame& frame, bool lit) {
    frame.lamp(lit);
    frame.pump();
}

void WaitThrough(const std::function<void(std::chrono::milliseconds)>& wait,
                 std::chrono::milliseconds duration) {
    if (wait) {
        wait(duration);
    } else {
        kv::platform::Sleep(duration);
    }
}

bool PollSubDeviceList(CmdCtrlBlock& block, const std::function<void(int command)>& after) {
    CHartDevice* device = CHartDevice::GetInstance(true);
    device->SendHartCmd(138, &block, kNoSubCommand);
    after(138);
    // The polls are bounded so that an adapter that never finishes, or a line that never
    // answers, does not hold the page.
    // Unanswered polls in a row end them once the line counts as lost, as a set-up run's do.
    ListPoll last = ListPoll::Unanswered;
    int unansweredInRow = 0;
    for (int poll = 0; poll < kSubDeviceRefreshPolls && last != ListPoll::Done &&
                       !kv::appkit::LineLost(unansweredInRow);
         ++poll) {
        device->SendHartCmd(133, &block, kNoSubCommand);
        after(133);
        last = ListPollOf(block);
        unansweredInRow = last == ListPoll::Unanswered ? unansweredInRow + 1 : 0;
    }
    // Still building when the bound ran out: the list may be as half built as when unanswered.
    return last == ListPoll::Done;
}

bool RefreshSubDeviceList(CmdCtrlBlock& block, const ConfigureFrame& frame,
                          const std::function<void(std::chrono::milliseconds)>& wait,
                          std::optional<std::chrono::milliseconds> pollWait) {
    return PollSubDeviceList(block, [&](int command) {
        if (command == 138) {
            LampStep(frame, false);
            return;
        }
        LampStep(frame, true);
        if (pollWait) {
            WaitThrough(wait, *pollWait);
            LampStep(frame, false);
        }
    });
}

void ReadSubDeviceIdentities(CmdCtrlBlock& block, std::uint32_t count,
                             const std::function<void(bool identity)>& step) {
    CHartDevice* device = CHartDevice::GetInstance(true);
    for (std::uint32_t i = 1; i <= count; ++i) {
        const int n = static_cast<int>(i);
        device->SendCannedCmd(
            kv::hartcmds::StringPrintf("zRead Identity Summary Sub-Device_%d", n).c_str(), &block);
        step(true);
        device->SendCannedCmd(
            kv::hartcmds::StringPrintf("zRead Sub-Device Extended Info_%d", n).c_str(), &block);
        step(false);
    }
}

void ReadConfigurationData(const ConfigureFrame& frame) {
    bool lit = true;
    SendShowingFailure([&](CmdCtrlBlock& block) {
        CHartDevice* device = CHartDevice::GetInstance(true);
        bool first = true;
        for (const ReadStep& step : kConfigurationRead) {
            if (!first) {
                lit = !lit;
                frame.lamp(lit);
                frame.pump();
            }
            first = false;
            if (step.canned != nullptr) {
                device->SendCannedCmd(step.canned, &block);
            } else {
                device->SendHartCmd(step.command, &block, step.sub);
            }
        }
    });
    frame.lamp(true);
    frame.pump();
}

}  // namespace kv::pallas

#include "sheet/JvpSheet.h"

#include <QString>
#include <cstdint>
#include <string>
#include <utility>

#include "dialogs/CJvpFirmwareInfoDlg.h"
#include "io/ProcessHartIO.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/platform/KvComError.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "settings/AboutBox.h"
#include "settings/CKvHelp.h"
#include "sheet/MainSheet.h"
#include "startup/JvpStartup.h"
#include "startup/PallasGlobals.h"
#include "workers/HartCmdPasses.h"

namespace kv::jvp4000 {

namespace {

constexpr std::uint8_t kFailsafeBit = 0x02;
constexpr std::uint8_t kLowPowerBit = 0x01;
constexpr std::uint8_t kOtherSetupBits = 0x0C;

constexpr char kFailsafeQuestion[] =
    "The JVP is in FAILSAFE mode. The JVPA will not respond\r\nto the input signal.  Do you "
    "still want to exit?";
constexpr char kLowPowerQuestion[] =
    "The JVP is in Low Power mode. The JVPA will not respond\r\nto the input signal.  Do you "
    "still want to exit?";
constexpr char kFailureQuestion[] =
    "The JVP is in Failure mode. The JVPA will not respond\r\nto the input signal.  Do you "
    "still want to exit?";

constexpr char kJvpAbortQuestion[] =
    "ABORT HART command will make Orlent JVP2XR running in offline mode.\r\n"
    "To communicate the device online again, you have to exit Orlent JVP2XR\r\n"
    "and relaunch it.\r\n\r\n"
    "Do you want to put Orlent JVP2XR in offline mode?";

std::string JvpDeviceText(const char* name) {
    const CKvHartVariable* variable = kv::devframework::FindDeviceVariable(name, false);
    return variable != nullptr ? variable->AsString(nullptr) : std::string();
}

kv::ui::PropertyPage* JvpPage(const char* title) {
    auto* page = new kv::ui::PropertyPage(QString::fromUtf8(title));
    page->setObjectName(QString::fromUtf8(title).toLower() + QStringLiteral("Page"));
    return page;
}

int DeviceByte(const char* name) {
    const CKvHartVariable* variable = kv::devframework::FindDeviceVariable(name, false);
    return variable != nullptr ? variable->Value(std::uint8_t{}) : -1;
}

// Asks the exit question of the device's mode; true when the sheet may close.
bool ConfirmJvpExit() {
    const std::string question =
        ExitQuestion(DeviceByte("Device Mode"), DeviceByte("Device Submode"));
    return question.empty() ||
           kv::platform::GetNotifier().MessageBox(question, kJvpTitle, MB_OKCANCEL) == IDOK;
}

}  // namespace

std::string ExitQuestion(int deviceMode, int deviceSubmode) {
    if (deviceMode == kManualMode) {
        return std::string(kv::rc::ProgramText("sCMON1"));
    }
    if (deviceMode != kSetupMode) {
        return {};
    }
    const int submode = deviceSubmode < 0 ? 0 : deviceSubmode;
    if ((submode & kFailsafeBit) != 0) {
        return kFailsafeQuestion;
    }
    if ((submode & kLowPowerBit) != 0) {
        return kLowPowerQuestion;
    }
    if ((submode & kOtherSetupBits) != 0) {
        return kFailureQuestion;
    }
    return std::string(kv::rc::ProgramText("sCMON1a"));
}

JvpPages::JvpPages()
    : m_monitor(JvpPage("Monitor")),
      m_configure(JvpPage("Configure")),
      m_calibrate(JvpPage("Calibrate")),
      m_status(JvpPage("Status")),
      m_check(JvpPage("Check")) {}

JvpPages::~JvpPages() {
    for (const QPointer<kv::ui::PropertyPage>& page :
         {m_monitor, m_configure, m_calibrate, m_status, m_check}) {
        if (page != nullptr && page->parent() == nullptr) {
            delete page.data();
        }
    }
}

std::vector<kv::ui::PropertyPage*> JvpPages::RemainingPages() {
    return {m_configure, m_calibrate, m_status, m_check};
}

void JvpPages::BuildToolsMenu(kv::ui::PropertyPage* /*active*/, QMenu& /*tools*/) {
    // Each page's own Tools entries come with the page.
}

int JvpPages::HelpTopic(kv::ui::PropertyPage* active) {
    const std::pair<kv::ui::PropertyPage*, int> topics[] = {
        {m_monitor, kMonitorHelp}, {m_configure, kConfigureHelp}, {m_calibrate, kCalibrateHelp},
        {m_status, kStatusHelp},   {m_check, kCheckHelp},
    };
    for (const auto& [page, topic] : topics) {
        if (page == active) {
            return topic;
        }
    }
    return 0;
}

std::unique_ptr<kv::appkit::MainSheet> CreateJvpSheet(JvpPages& pages,
                                                      std::function<void(int topic)> showHelp) {
    kv::pallas::PallasGlobals& g = kv::pallas::Pallas();
    kv::appkit::SheetOptions options;
    options.productTitle = kJvpTitle;
    options.detachedTrendTitle = "JVp4000 Trend";
    options.trendHelpTopic = kTrendHelp;
    options.otherHelpTopic = kOtherPageHelp;
    options.confirmExit = ConfirmJvpExit;
    options.abortQuestion = kJvpAbortQuestion;
    options.offlineTitle = [] {
        return kv::pallas::Pallas().sheetTitle + " " + JvpDeviceText("Tag") + " (Offline)";
    };
    options.isOffline = [] { return kv::pallas::Pallas().offlineMode != 0; };
    options.goOffline = [] {
        KvThrowIfFailed(kv::devframework::ProcessHartIO()->SetOfflineMode(1), "SetOfflineMode");
        kv::pallas::Pallas().offlineMode = 1;
        kv::pallas::Pallas().frameworkGlobals.Offline = 1;
    };
    options.showHelp =
        showHelp ? std::move(showHelp) : [](int topic) { CKvHelp::Instance()->ShowHelp(topic); };
    options.about = [] { kv::devframework::ShowAboutBox(); };
    options.firmwareInfo = [] { ShowJvpFirmwareInfo(); };
    return std::make_unique<kv::appkit::MainSheet>(QString::fromStdString(g.sheetTitle), pages,
                                                   std::move(options));
}

}  // namespace kv::jvp4000

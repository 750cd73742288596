// The device list page scanning a WirelessHART gateway served by the simulator over HART-IP on
// loopback, through the real server.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTableWidget>
#include <algorithm>
#include <chrono>
#include <cstring>

#include "LauncherUiSupport.h"
#include "core/DeviceListFile.h"
#include "core/LauncherTexts.h"
#include "kv/hartio/KvHartIO.h"
#include "kv/hartsim/DeviceState.h"
#include "kv/hartsim/Gateway.h"
#include "kv/hartsim/HartIpServer.h"
#include "kv/hartsim/LineSimulator.h"
#include "ui/CDevList.h"
#include "ui/CMainSheet.h"

namespace kv::launcher {
namespace {

using test::LauncherUiEnvironment;
using test::ScratchFolders;

kv::hartsim::DeviceState Device(std::uint8_t manufacturer, std::uint8_t type, std::uint32_t id,
                                const char* tag, const char* longTag) {
    kv::hartsim::DeviceState state = kv::hartsim::DefaultDevice(0);
    state.manufacturerId = manufacturer;
    state.deviceType = type;
    state.deviceId = id;
    state.tag = tag;
    state.coldStart = false;
    // The default long tag is wiped first, so a shorter one leaves zeros behind it instead of the
    // default's remaining characters. The text is copied without its terminator and must fit the
    // array.
    state.longTag.fill(0);
    std::copy_n(longTag, std::strlen(longTag), state.longTag.begin());
    return state;
}

// A gateway with two sub-devices, served over HART-IP for as long as the object lives. Members are
// destroyed in reverse order, so the server goes first, then the line it serves, then the gateway
// installed on that line.
class SimulatedGateway {
public:
    SimulatedGateway() : m_gateway(Immediate()) {
        m_gateway.Install(m_line, m_line.AddDevice(Device(101, 0x7F, 9, "GW-1", "GATEWAY")));
        m_gateway.AddSubDevice({0, 2}, Device(101, 205, 0x0A0B0C, "P1", "Pallas on the feed pump"));
        m_gateway.AddSubDevice({0, 5}, Device(224, 172, 77, "L1", "Lancet north"));
        m_server.Start();
    }
    std::uint16_t Port() const { return m_server.Port(); }

private:
    // Without a response delay the scan gets its answers at once and the test does not wait.
    static kv::hartsim::GatewayOptions Immediate() {
        kv::hartsim::GatewayOptions options;
        options.responseDelay = std::chrono::milliseconds{0};
        return options;
    }
    kv::hartsim::Gateway m_gateway;  // outlives the line
    kv::hartsim::LineSimulator m_line{kv::hartsim::LineOptions{0, 1}};
    kv::hartsim::HartIpServer m_server{m_line, kv::hartsim::HartIpServerOptions{0, {}, {}}};
};

using test::Cell;

TEST(CDevListGatewayTest, AGatewayScanListsTheSubDevicesAndCountsThemAsFound) {
    LauncherUiEnvironment env;
    SimulatedGateway gateway;
    ScratchFolders::Write(env.settings.settingsPath, "[ORLENT]\nEnablePW=0\n");
    // The sheet's serial line cannot open: the user works offline until the scan.
    ASSERT_TRUE(env.folders.MapPort(env.settings.comPort, (env.folders.Root() / "no-tty").string()));
    // Queued before Create(), because the port failure box appears while the sheet starts and
    // needs its answer ready.
    env.notifier.QueueAnswer(IDNO);
    // This factory makes the real server in place of the environment's recording one, since the
    // scan has to talk to the simulator.
    CMainSheet sheet(env.settings, [] { return kv::hartio::CreateHartIO(); });
    sheet.Create();
    QCoreApplication::processEvents();
    CDevList& page = *sheet.DevListPage();
    const std::size_t boxesBefore = env.notifier.Boxes().size();
    ASSERT_EQ(boxesBefore, 1u) << "the port failure";

    const auto path = env.folders.Root() / "gateway.dev";
    // The gateway settings are changed after the sheet has started, so start-up meets the serial
    // port and the scan meets the gateway.
    env.settings.useDeviceListFile = true;
    env.settings.deviceListFile = path.string();
    env.settings.lineMode = LineMode::Multiplexer;
    env.settings.muxOn = true;
    env.settings.muxType = 6;
    env.settings.udpAddress = "127.0.0.1";
    env.settings.udpPort = gateway.Port();
    env.notifier.QueueAnswer(IDOK);
    // The hook calls exec() so that the dialog runs its real event loop instead of being answered
    // at once.
    env.dialogs.QueueResult(QDialog::Rejected, [](QDialog& dialog) { dialog.exec(); });
    page.ScanDevices();

    ASSERT_GE(page.Rows().RowCount(), 3);
    // The gateway is listed by its short tag padded to eight characters, so "GW-1" is followed by
    // four spaces. The sub-devices are listed by their long tags, without padding.
    EXPECT_EQ(Cell(page, 1, 1), "GW-1    ");
    EXPECT_EQ(Cell(page, 2, 1), "Pallas on the feed pump");
    EXPECT_EQ(Cell(page, 2, 5), "Pallas");
    EXPECT_EQ(Cell(page, 3, 1), "Lancet north");
    EXPECT_EQ(Cell(page, 3, 4), "Harrowgate");
    EXPECT_EQ(Cell(page, 3, 5), "Lancet");
    EXPECT_EQ(page.Rows().FindByTag(env.Text(text::kNoDeviceFound)), std::nullopt);
    EXPECT_NE(Cell(page, 1, 2), env.Text(text::kNoDeviceFound));
    // Two boxes in all: the port failure from start-up and this offer.
    ASSERT_EQ(env.notifier.Boxes().size(), boxesBefore + 1) << "the found list is offered for saving";
    EXPECT_EQ(env.notifier.Boxes().back().text, env.Text(text::kSaveListOffer));
    DeviceList saved;
    EXPECT_EQ(ReadDeviceListFile(path, saved), ListFileRead::Read);
    // Clears the process-wide server while the sheet and the simulated gateway still exist; both
    // are locals and are destroyed when the test returns.
    kv::devframework::SetProcessHartIO(nullptr);
}

}  // namespace
}  // namespace kv::launcher

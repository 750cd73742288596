// Re-Scan of the device list on a multiplexer line: the device simulator's MTL or P+F
// multiplexer with instruments behind it on a pseudo-terminal, the real server in multiplexer
// mode, the page's own connection object and its scan dialog.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTableWidget>
#include <memory>
#include <optional>
#include <string>

#include "LauncherUiSupport.h"
#include "connections/MuxParameters.h"
#include "core/HartLine.h"
#include "core/LauncherDeviceNames.h"
#include "core/LauncherParameters.h"
#include "helpers/HartNames.h"
#include "io/ProcessHartIO.h"
#include "kv/hartio/KvHartIO.h"
#include "kv/hartsim/LineSimulator.h"
#include "kv/hartsim/MtlMultiplexer.h"
#include "kv/hartsim/PfMultiplexer.h"
#include "kv/hartsim/SerialSimulator.h"
#include "ui/CDevList.h"
#include "ui/CMainSheet.h"

namespace kv::launcher {
namespace {

using test::LauncherUiEnvironment;
using test::ScratchFolders;

constexpr int kPort = 11;
constexpr int kBaud = 19200;
constexpr int kMtlType = 0;
constexpr int kPfType = 2;
constexpr std::uint8_t kNode = 3;
using test::kOfflineRows;

// One entry feeds both sides of the test: State() builds the simulated device from it, and the
// test compares the listed row with the same values.
struct Instrument {
    std::uint8_t loop;
    std::uint32_t id;
    std::uint8_t polling;
    const char* tag;
    std::uint8_t manufacturer;
    std::uint8_t type;
    const char* typeName;  // as the list shows it
};

// Loop 1 carries two instruments, at polling addresses 1 and 4, so a scan that stopped at the
// first answer on a loop would miss FT-4. That one also has no type name: its type 5 is listed as
// the three digits "005".
constexpr Instrument kInstruments[] = {
    {0, 0x20A001, 0, "PALLAS", 101, 205, "Pallas"},
    {1, 0x20A002, 1, "LANCET", 224, 172, "Lancet"},
    {1, 0x20A003, 4, "FT-4", 38, 5, "005"},
};

kv::hartsim::DeviceState State(const Instrument& i) {
    auto s = kv::hartsim::DefaultDevice(i.id);
    s.deviceId = i.id;
    s.pollingAddress = i.polling;
    // Loop current is on only at polling address 0, so PALLAS has it on while LANCET and FT-4 have
    // it off, as on a multidrop loop.
    s.loopCurrentEnabled = i.polling == 0;
    s.coldStart = false;
    s.tag = i.tag;
    s.manufacturerId = i.manufacturer;
    s.deviceType = i.type;
    return s;
}

using test::Cell;

// The parameter is the multiplexer type. The sheet starts on the environment's own server; SetUp
// then builds the simulated line and puts a real server in its place as the process-wide one, so
// the page under test scans the simulator.
class CDevListMuxScanTest : public ::testing::TestWithParam<int> {
protected:
    // Members are initialised in declaration order, so m_settingsWritten has the settings file
    // written before m_sheet is constructed. Moving m_sheet above it would break that.
    CDevListMuxScanTest()
        : m_settingsWritten(WriteSettings(m_env)), m_sheet(m_env.settings, m_env.Factory()) {
        m_sheet.Create();
        QCoreApplication::processEvents();
    }
    static bool WriteSettings(LauncherUiEnvironment& env) {
        // The node selection is a bit mask with one bit for each node: node 3 gives 1 << 3, so the
        // file says 8.
        ScratchFolders::Write(env.settings.settingsPath,
                              "[ORLENT]\nEnablePW=0\n[Mux]\nNodes Selection=" +
                                  std::to_string(1u << kNode) + "\n");
        return true;
    }

    void SetUp() override {
        const int type = GetParam();
        if (type == kMtlType) {
            m_mtl.emplace();
            m_mtl->Install(m_line, m_line.AddDevice(kv::hartsim::MtlDevice(kNode)));
            for (const Instrument& i : kInstruments) {
                m_mtl->AddInstrument(0, i.loop, State(i));
            }
        } else {
            m_pf.emplace(kv::hartsim::PfOptions{});
            m_pf->Install(m_line, m_line.AddDevice(kv::hartsim::PfDevice(kNode)));
            for (const Instrument& i : kInstruments) {
                m_pf->AddInstrument(i.loop, State(i));
            }
        }
        // The serial side starts after the multiplexer and its instruments are in place, so no
        // request can meet a half-filled line.
        m_serial =
            std::make_unique<kv::hartsim::SerialSimulator>(m_line, kv::hartsim::SerialOptions{});
        m_serial->Start();
        ASSERT_TRUE(m_env.folders.MapPort(kPort, m_serial->Path()));
        auto& bound = kv::devframework::SharedMuxParameters();
        // The shared multiplexer parameters belong to the process, so values from an earlier test
        // are cleared before the server is started with them.
        bound = {};
        m_server = StartHartServer([] { return kv::hartio::CreateHartIO(); }, m_own, bound);
        ASSERT_TRUE(m_server);
        ASSERT_EQ(m_server->OpenComPort(kPort, kBaud), S_OK);
        ASSERT_EQ(m_server->SetRetryCount(5), S_OK);
        ASSERT_EQ(m_server->Mux(1), S_OK);
        ASSERT_EQ(m_server->SetMuxType(type), S_OK);
        ASSERT_EQ(m_server->SetDeviceType(kv::devframework::MuxManufacturerId(type), 0, 0, 0),
                  S_OK);
        kv::devframework::BindMuxParameters(*m_server, bound);
        // From here the process-wide server is the real one. m_server keeps the owning reference,
        // which is why TearDown clears this pointer before it resets m_server.
        kv::devframework::SetProcessHartIO(m_server.Get());
        m_env.settings.lineMode = LineMode::Multiplexer;
        m_env.settings.muxOn = true;
        m_env.settings.muxType = static_cast<std::uint8_t>(type);
    }
    // The order runs from user to used: the process-wide pointer and the page's connection let go
    // first, then the server, and last the simulated port the server had open. The shared
    // parameters are cleared so the next test starts from defaults.
    void TearDown() override {
        kv::devframework::SetProcessHartIO(nullptr);
        m_sheet.DevListPage()->ReleaseConnection();
        m_server.Reset();
        if (m_serial) {
            m_serial->Stop();
        }
        kv::devframework::SharedMuxParameters() = {};
    }
    CDevList& Page() { return *m_sheet.DevListPage(); }

    LauncherUiEnvironment m_env;
    bool m_settingsWritten;
    CMainSheet m_sheet;
    std::optional<kv::hartsim::MtlMultiplexer> m_mtl;  // outlive the line
    std::optional<kv::hartsim::PfMultiplexer> m_pf;
    kv::hartsim::LineSimulator m_line;
    std::unique_ptr<kv::hartsim::SerialSimulator> m_serial;
    LauncherParameters m_own;
    KvComPtr<IKVHartIO> m_server;
};

TEST_P(CDevListMuxScanTest, ReScanListsEveryInstrumentBehindTheMultiplexer) {
    m_env.dialogs.QueueResult(QDialog::Rejected, [](QDialog& dialog) { dialog.exec(); });
    Page().ScanDevices();
    EXPECT_TRUE(m_env.notifier.Boxes().empty());
    for (const Instrument& i : kInstruments) {
        SCOPED_TRACE(i.tag);
        // Rows are found by tag and not by position, because the MTL list also has a row for the
        // sub-node and the positions differ between the families.
        const std::optional<int> row = Page().Rows().FindByTag(i.tag);
        ASSERT_TRUE(row.has_value());
        EXPECT_EQ(Cell(Page(), *row, 4), ManufacturerName(i.manufacturer));
        EXPECT_EQ(Cell(Page(), *row, 5), i.typeName);
        // The id is shown in decimal: 0x20A001 reads 2138113.
        EXPECT_EQ(Cell(Page(), *row, 6), std::to_string(i.id));
        // The address column has to give back node and loop. LANCET and FT-4 both expect node 3,
        // loop 1.
        const RowAddress address = ParseRowAddress(Cell(Page(), *row, 3));
        EXPECT_EQ(address.node, kNode);
        EXPECT_EQ(address.loop, i.loop);
    }
    // The multiplexer's own row, the instruments (MTL: and its sub-node), the offline entries.
    EXPECT_GE(Page().Rows().RowCount(), 1 + 3 + kOfflineRows);
    EXPECT_NE(Cell(Page(), 1, 2), m_env.Text(text::kNoDeviceFound));
    test::SaveShot(m_sheet, QStringLiteral("device-list-after-mux-scan-") +
                                (GetParam() == kMtlType ? QStringLiteral("mtl")
                                                        : QStringLiteral("pf")));
}

// The generator names the two runs Mtl and Pf, so a failure shows the family instead of an index.
INSTANTIATE_TEST_SUITE_P(Families, CDevListMuxScanTest, ::testing::Values(kMtlType, kPfType),
                         [](const auto& info) { return info.param == kMtlType ? "Mtl" : "Pf"; });

}  // namespace
}  // namespace kv::launcher

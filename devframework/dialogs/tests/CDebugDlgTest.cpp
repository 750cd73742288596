// The debug dialog over the real device object and server, on a pseudo-terminal served by the
// device simulator, whose device answers command 129 from a small memory table.

#include "dialogs/CDebugDlg.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QLineEdit>
#include <QRadioButton>
#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "DialogTestSupport.h"
#include "io/CHartIoLink.h"
#include "io/ProcessHartIO.h"
#include "kv/hartio/KvHartIO.h"
#include "kv/hartsim/DeviceCommand.h"
#include "kv/hartsim/LineSimulator.h"
#include "kv/hartsim/SerialSimulator.h"
#include "kv/hartsim/SimDevice.h"
#include "kv/platform/ProfileFile.h"
#include "tests/DeviceTestEnvironment.h"

namespace kv::dialogs::test {
namespace {

using devframework::test::AddCommand;
using devframework::test::AddVariable;
using devframework::test::ScopedEnvironmentVariable;
using devframework::test::TempFolder;

// The number has to agree in two places: the COM7 entry written to the settings and the port
// opened on the server.
constexpr int kSimPort = 7;
constexpr int kBaud = 19200;
constexpr const char* kMapName = "KvDebugTest";
constexpr std::size_t kAddressBytes = 4;

// The simulated device's memory and the addresses it was asked for; the handler runs on the
// simulator's thread.
struct SimMemory {
    std::mutex mutex;  // guards asked
    // Filled before the simulator starts and not changed afterwards, so Read looks it up without
    // the lock.
    std::map<std::uint32_t, std::array<std::uint8_t, 4>> cells;
    std::vector<std::uint32_t> asked;

    // Answers with the four address bytes repeated, then four data bytes. An address outside the
    // table gives four zero bytes and no error; a request shorter than an address gets the "too
    // few data bytes" code and is not recorded.
    hartsim::CommandResult Read(const hartsim::CommandRequest& request) {
        if (request.data.size() < kAddressBytes) {
            return {hartsim::kRcTooFewDataBytes, {}};
        }
        // The address arrives with its highest byte first: 00 00 1A 2B builds up to 0x1A2B.
        std::uint32_t address = 0;
        for (std::size_t i = 0; i < kAddressBytes; ++i) {
            address = (address << 8) | request.data[i];
        }
        {
            std::lock_guard lock(mutex);
            asked.push_back(address);
        }
        hartsim::CommandResult result;
        result.data.assign(request.data.begin(), request.data.begin() + kAddressBytes);
        const auto cell = cells.find(address);
        const std::array<std::uint8_t, 4> bytes =
            cell != cells.end() ? cell->second : std::array<std::uint8_t, 4>{};
        result.data.insert(result.data.end(), bytes.begin(), bytes.end());
        return result;
    }
    // Returns a copy made under the lock, so a test can walk it while the simulator's thread goes
    // on recording.
    std::vector<std::uint32_t> Asked() {
        std::lock_guard lock(mutex);
        return asked;
    }
};

class CDebugDlgTest : public ::testing::Test {
protected:
    // The order matters: the device has its memory and its command before the simulator starts,
    // the port entry is written before the server opens that port, and the server is in scope
    // before the device connects through it.
    void SetUp() override {
        ASSERT_FALSE(m_folder.Path().empty());
        std::filesystem::create_directories(m_folder.Path() / "data" / "Windows");
        std::filesystem::create_directories(m_folder.Path() / "run");
        hartsim::DeviceState state = hartsim::DefaultDevice(0);
        state.coldStart = false;
        m_line.AddDevice(state);
        // Each cell suits a display type. 00 00 01 00 is 256 as a four-byte integer and 3F 80 00
        // 00 is 1.0 as an IEEE float. FF FE, the first two bytes at 0x200, is -2 as a signed and
        // 65534 as an unsigned 16-bit number. 41 42 00 FF is shown byte by byte in hexadecimal.
        m_memory->cells = {{0x1A2B, {0x00, 0x00, 0x01, 0x00}},
                           {0x100, {0x3F, 0x80, 0x00, 0x00}},
                           {0x200, {0xFF, 0xFE, 0x00, 0x00}},
                           {0x300, {0x41, 0x42, 0x00, 0xFF}}};
        // Both lambdas copy the shared pointer, so the memory lives as long as the handler that
        // reads it.
        m_line.EditDevice(0, [memory = m_memory](hartsim::SimDevice& device) {
            device.SetCommand(CDebugDlg::kMemoryReadCommand,
                              [memory](hartsim::SimDevice&, const hartsim::CommandRequest& r) {
                                  return memory->Read(r);
                              });
        });
        m_serial = std::make_unique<hartsim::SerialSimulator>(m_line, hartsim::SerialOptions{});
        m_serial->Start();
        // Maps COM7 to the path of the simulator's pseudo-terminal.
        ASSERT_TRUE(
            platform::WritePrivateProfileString("Ports", ("COM" + std::to_string(kSimPort)).c_str(),
                                                m_serial->Path().c_str(), "KVSettings.ini"));
        m_server = hartio::CreateHartIO();
        ASSERT_TRUE(m_server);
        ASSERT_EQ(m_server->Initialize(), S_OK);
        ASSERT_EQ(m_server->OpenComPort(kSimPort, kBaud), S_OK);
        m_scope = std::make_unique<devframework::HartServerScope>(m_server.Get());
        ConnectWithMemoryMap();
    }

    // Takes things down in reverse: the scope that refers to the server, then the server, and last
    // the simulator at the other end of the line.
    void TearDown() override {
        m_scope.reset();
        m_server.Reset();
        m_serial->Stop();
    }

    // The device object connected to the simulated device, with a map whose command 129 sends
    // "MemoryAddress" and answers it and four bytes of "MemoryData".
    void ConnectWithMemoryMap() {
        CHartDevice* device = CHartDevice::GetInstance(true);
        device->SetIoLink(new CHartIoLink());
        // Both start at -1, so the zero checked below for the error must have been written by
        // Connect.
        std::int16_t error = -1;
        std::int16_t status = -1;
        ASSERT_EQ(device->Connect(&error, &status, true), S_OK);
        ASSERT_EQ(error, 0);
        auto map = std::make_unique<CHartCmdMap>();
        AddVariable(*map, "MemoryAddress", H_UINT4);
        // The array type is H_ARRAY plus the number of bytes, here four.
        AddVariable(*map, "MemoryData", H_ARRAY + 4);
        AddCommand(*map, CDebugDlg::kMemoryReadCommand, {"MemoryAddress"},
                   {"MemoryAddress", "MemoryData"});
        // The variables, structs and packet lengths are completed while the map is still held
        // here. After release() the map belongs to the device and is not touched through this
        // pointer again.
        device->AddProgrammaticVariables(map->GetVariableMap());
        map->ResolveStructs();
        map->CalculatePacketLengths();
        device->AddCmdMap(kMapName, map.release());
        ASSERT_EQ(device->SelectCmdMap(kMapName, true), 0);
    }

    // Reads the address back from the selected map, where the dialog puts it for the command to
    // send.
    static std::uint32_t MemoryAddress() {
        return CHartDevice::GetInstance(true)
            ->GetCurrentVariableMap()
            ->FindVariableByName("MemoryAddress", true)
            ->Value(std::uint32_t{});
    }

    // Declared before the two environment variables, whose initial values are built from its path.
    TempFolder m_folder;
    ScopedEnvironmentVariable m_appData{"ORLENT_COMMON_APPDATA",
                                        (m_folder.Path() / "data").string()};
    ScopedEnvironmentVariable m_runtime{"XDG_RUNTIME_DIR", (m_folder.Path() / "run").string()};
    platform::ScriptedNotifier m_notifier;
    std::shared_ptr<SimMemory> m_memory = std::make_shared<SimMemory>();
    // Declared before m_serial, which works on this line, so it is destroyed after it.
    hartsim::LineSimulator m_line;
    std::unique_ptr<hartsim::SerialSimulator> m_serial;
    KvComPtr<IKVHartIO> m_server;
    std::unique_ptr<devframework::HartServerScope> m_scope;
};

TEST_F(CDebugDlgTest, ReadsFourBytesThroughCommand129AndShowsThemAsTheCheckedType) {
    struct Case {
        const char* name;
        const char* address;
        int displayType;  // -1: none checked
        std::uint32_t wantAddress;
        const char* want;
    };
    // The order of the cases counts, since they share one dialog. The first needs a dialog in
    // which no button has been checked yet, and the last expects the address 0x300 that the case
    // before it left behind.
    const Case cases[] = {
        {"none checked is Integer", "200", -1, 0x200, "-2"},
        {"Integer", "0x200", 0, 0x200, "-2"},
        {"Unsigned Int", "200", 1, 0x200, "65534"},
        {"Long", "1A2B", 2, 0x1A2B, "256"},
        {"Floating Point", "  100", 3, 0x100, "    1.000"},
        {"Character String", "300", 4, 0x300, "41 42 0 FF"},
        {"no hexadecimal digit keeps the address", "zz", 4, 0x300, "41 42 0 FF"},
    };
    // One dialog serves all cases, which also shows that it can read again and again without being
    // reopened.
    CDebugDlg dialog;
    Open(dialog);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Control<QLineEdit>(dialog, CDebugDlg::kIdAddress).setText(QString::fromLatin1(c.address));
        if (c.displayType >= 0) {
            Control<QRadioButton>(dialog, CDebugDlg::kIdFirstDisplayType + c.displayType)
                .setChecked(true);
        }
        // The record grows over the cases, so just the requests after this mark belong to the
        // current OK.
        const std::size_t askedBefore = m_memory->Asked().size();
        Click(dialog, IDOK);
        EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open for the next read";
        EXPECT_EQ(dialog.m_DisplayType, c.displayType);
        // Checks the parsed entry in the map, apart from what went over the line: "0x200", "200"
        // and "  100" are all taken as hexadecimal.
        EXPECT_EQ(MemoryAddress(), c.wantAddress);
        const auto asked = m_memory->Asked();
        // The server may ask again when a reply comes late on a loaded machine; every ask of
        // this OK is for the address.
        ASSERT_GT(asked.size(), askedBefore) << "OK sends command 129";
        for (std::size_t i = askedBefore; i < asked.size(); ++i) {
            EXPECT_EQ(asked[i], c.wantAddress);
        }
        EXPECT_EQ(Control<QLineEdit>(dialog, CDebugDlg::kIdValue).text().toStdString(), c.want);
        EXPECT_EQ(dialog.m_Value, c.want);
    }
    EXPECT_TRUE(m_notifier.Boxes().empty());
    Click(dialog, IDCANCEL);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), IDCANCEL);
}

TEST_F(CDebugDlgTest, AMapWithoutMemoryAddressIsReportedAndNothingIsSent) {
    CHartDevice& device = *CHartDevice::GetInstance(true);
    // This map has neither variables nor commands, so the lookup of "MemoryAddress" fails before
    // anything could be sent.
    device.AddCmdMap("Bare", new CHartCmdMap());
    ASSERT_EQ(device.SelectCmdMap("Bare", true), 0);
    CDebugDlg dialog;
    Open(dialog);
    Control<QLineEdit>(dialog, CDebugDlg::kIdAddress).setText("1A2B");
    Click(dialog, IDOK);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(m_notifier.Boxes().size(), 1u);
    // The simulator's own record is the proof that no command 129 reached the device.
    EXPECT_TRUE(m_memory->Asked().empty());
    EXPECT_TRUE(Control<QLineEdit>(dialog, CDebugDlg::kIdValue).text().isEmpty());
}

}  // namespace
}  // namespace kv::dialogs::test

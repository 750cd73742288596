// Boot-loader traffic against the simulator's boot loader on a pseudo-terminal: the switch into
// the boot loader and back, the commands, sector read, write and verify against the simulated
// flash image; argument checks; and the ISP adapter's reset sequence on the modem lines.

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CaseNames.h"
#include "ClockHelpers.h"
#include "HexBytes.h"
#include "SimLine.h"
#include "kv/hartsim/BootLoader.h"
#include "kv/platform/KvVariant.h"
#include "line/SerialPort.h"

namespace kv::hartio::test {
namespace kv_hart_io_flash_test {

using kv::hartio::test::PrintTo;

constexpr std::uint8_t kManufacturer = 0x26;
// This type is the one SetToFlashMode accepts here; FlashRefusedTest shows 202 being refused. It
// has to stay at or below 255, because the fixture narrows it to one byte for the simulated device
// and its boot loader.
constexpr int kFlashDeviceType = 201;
// As a byte this is 0x0D, the value spelled out in the scripted answers further down. Changing it
// means changing those strings too.
constexpr int kMode = 13;
constexpr int kFlashBaud = 9600;
constexpr int kHartBaud = 1200;
// 128 is 0x80, so the sector after 0x0200 starts at 0x0280.
constexpr std::size_t kSector = 128;

// Builds a sector whose bytes all differ, so a shifted, swapped or repeated byte shows up in a
// comparison. The step 7 shares no factor with 256, so 128 steps never repeat a value even though
// the sum wraps: Pattern(3) runs 3, 10, 17 and ends at 3 + 127 * 7 = 892, stored as 124.
std::array<std::uint8_t, kSector> Pattern(std::uint8_t seed) {
    std::array<std::uint8_t, kSector> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
    }
    return bytes;
}

// The bytes of a received frame from its start byte on (the lead-in may have taken up the
// wake byte that reopening the port writes).
std::string FromStart(const std::vector<std::uint8_t>& frame) {
    // Skips leading 0xFF bytes only; one later in the frame is kept. A frame of nothing but 0xFF
    // gives an empty string, since a subspan starting at the end is valid.
    std::size_t i = 0;
    while (i < frame.size() && frame[i] == 0xFF) {
        ++i;
    }
    return ToHex(std::span(frame).subspan(i));
}

// Joins a real server to a simulated line over a pseudo-terminal. Tests drive the server and then
// look at m_loader directly, so each result can be checked from both ends. A test calls
// StartFlashLine first, then EnterFlash if it needs the boot loader running.
class FlashLineTest : public SimLineTest {
protected:
    // The device with a boot loader, connected, with its device type selected.
    void StartFlashLine(bool withDevice = true, int baud = kFlashBaud) {
        // Without a device the line stays silent, and Connect is skipped further down because
        // nobody could answer it.
        if (withDevice) {
            kv::hartsim::DeviceState state = Device();
            state.manufacturerId = kManufacturer;
            state.deviceType = static_cast<std::uint8_t>(kFlashDeviceType);
            m_line.AddDevice(state);
            kv::hartsim::InstallBootLoader(m_line, 0, m_loader);
        }
        // The sink is set before the simulator starts, so that the log covers the traffic from the
        // first frame on.
        m_line.SetLogSink([this](const kv::hartsim::FrameLogEntry& entry) { Record(entry); });
        kv::hartsim::SerialOptions options;
        // Pacing together with the baud rate makes characters take their line time, which the 1200
        // baud sector test depends on.
        options.pace = true;
        options.baud = static_cast<unsigned>(baud);
        m_serial = std::make_unique<kv::hartsim::SerialSimulator>(m_line, options);
        m_serial->Start();
        StartServer(m_serial->Path(), [this] { return m_received.load(); }, false, SimulatorOwes());
        ASSERT_EQ(m_server->OpenComPort(kSimPort, baud), S_OK);
        if (withDevice) {
            std::int16_t error = -99;
            std::int16_t status = -99;
            ASSERT_EQ(m_server->Connect(&error, &status), S_OK);
            ASSERT_EQ(error, 0);
        }
        // Done with or without a device, because SetToFlashMode judges the selected type and not
        // what is on the line. FlashRefusedTest overrides this selection afterwards.
        ASSERT_EQ(m_server->SetDeviceType(kFlashDeviceType, 1, 1, 1), S_OK);
    }

    // Needs StartFlashLine to have run with a device. It checks the call, the reported status and
    // the loader's own state, so a later failure in a test is not a switch that never happened.
    void EnterFlash() {
        int status = -99;
        ASSERT_EQ(m_server->SetToFlashMode(kMode, &status), S_OK);
        ASSERT_EQ(status, 0);
        ASSERT_TRUE(m_loader->Running());
    }

    // The newest frame in the log, as hex without its lead-in, or an empty string if none was
    // logged. Call it straight after the command of interest, since any later traffic replaces the
    // answer.
    std::string LastReceived() const {
        const auto received = Received();
        return received.empty() ? std::string() : FromStart(received.back());
    }

    std::shared_ptr<kv::hartsim::BootLoader> m_loader =
        std::make_shared<kv::hartsim::BootLoader>(kv::hartsim::BootLoaderIdentity{
            kManufacturer, static_cast<std::uint8_t>(kFlashDeviceType)});
};

TEST_F(FlashLineTest, SetToFlashModeStartsTheBootLoaderInTheMode) {
    StartFlashLine();
    EnterFlash();
    EXPECT_EQ(m_loader->Mode(), kMode);
    int mode = -99;
    ASSERT_EQ(m_server->FindFlashMode(&mode), S_OK);
    EXPECT_EQ(mode, kMode);
}

TEST_F(FlashLineTest, FindFlashModeInHartOperationIsZero) {
    StartFlashLine();
    int mode = -99;
    ASSERT_EQ(m_server->FindFlashMode(&mode), S_OK);
    EXPECT_EQ(mode, 0);
    // Mode 0 is also one that SetToFlashMode accepts, so the loader's own state is checked to show
    // that this 0 stands for HART operation.
    EXPECT_FALSE(m_loader->Running());
}

TEST_F(FlashLineTest, FindFlashModeWithNobodyAnsweringIsMinusOne) {
    StartFlashLine(false);
    int mode = -99;
    // The call itself still succeeds; that nobody answered is told only through the mode value.
    ASSERT_EQ(m_server->FindFlashMode(&mode), S_OK);
    EXPECT_EQ(mode, -1);
}

// Each case departs from the accepted pair of type 201 and mode 13 in one value, so a refusal can
// be traced to that value.
struct RefusedCase {
    const char* name;
    int deviceType;
    int mode;
};

class FlashRefusedTest : public FlashLineTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(FlashRefusedTest, NothingIsSent) {
    const RefusedCase& c = GetParam();
    StartFlashLine();
    ASSERT_EQ(m_server->SetDeviceType(c.deviceType, 1, 1, 1), S_OK);
    // Taken after the setup, because connecting has already written frames; only growth from here
    // on counts.
    const auto written = m_server->FramesWritten();
    int status = -99;
    ASSERT_EQ(m_server->SetToFlashMode(c.mode, &status), S_OK);
    EXPECT_EQ(status, -1);
    // A status of -1 can also mean a missing answer, so the unchanged frame count is what proves
    // the refusal came before sending.
    EXPECT_EQ(m_server->FramesWritten(), written);
    EXPECT_FALSE(m_loader->Running());
}

INSTANTIATE_TEST_SUITE_P(Flash, FlashRefusedTest,
                         ::testing::ValuesIn(std::vector<RefusedCase>{
                             {"DeviceType202", 202, kMode},
                             {"Mode12", kFlashDeviceType, 12},
                             {"ModeMinus1", kFlashDeviceType, -1},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FlashLineTest, TheOtherAllowedModesAreAccepted) {
    StartFlashLine();
    // Together with kMode these are the modes the tests show as accepted. Each round returns to
    // HART operation, so that the next switch starts from there and not from a running boot
    // loader.
    for (const int mode : {0, 14, 23, 24}) {
        SCOPED_TRACE(mode);
        int status = -99;
        ASSERT_EQ(m_server->SetToFlashMode(mode, &status), S_OK);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(m_loader->Mode(), mode);
        int left = -99;
        ASSERT_EQ(m_server->SetToHartMode(&left), S_OK);
        ASSERT_EQ(left, 0);
    }
}

TEST_F(FlashLineTest, CommandsOnTheWireAndTheirAnswers) {
    StartFlashLine();
    EnterFlash();
    int status = -99;
    std::uint8_t manufacturer = 0;
    std::uint8_t type = 0;
    ASSERT_EQ(m_server->FlashCommandD(&status, &manufacturer, &type), S_OK);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(manufacturer, kManufacturer);
    EXPECT_EQ(type, kFlashDeviceType);
    // A request is the start byte 0F, the command letter in ASCII, its data, a two-byte sum high
    // byte first, and the end mark F0 F0. Here the sum covers only the letter D, 0x44, giving 00
    // 44.
    EXPECT_EQ(LastReceived(), "0F 44 00 44 F0 F0");

    // Cleared so that the check on the type cannot pass with what command D left behind.
    manufacturer = type = 0;
    ASSERT_EQ(m_server->FlashCommandI(&status, &manufacturer, &type), S_OK);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(type, kFlashDeviceType);
    EXPECT_EQ(LastReceived(), "0F 49 00 49 F0 F0");

    // Five bytes are loaded but four are read, so E5 turning up in the result would show that the
    // length was not respected.
    m_loader->Load(0x1234, Hex("A1 B2 C3 D4 E5"));
    KvVariant bytes;
    ASSERT_EQ(m_server->FlashCommandR(&status, 0x1234, 4, &bytes), S_OK);
    EXPECT_EQ(status, 0);
    // The sum covers command and address: 0x52 + 0x12 + 0x34 = 0x98. The request holds no byte
    // count; the 4 does not appear on the wire.
    EXPECT_EQ(LastReceived(), "0F 52 12 34 00 98 F0 F0");
    ASSERT_EQ(bytes.Type(), VT_ARRAY | VT_UI1);
    EXPECT_EQ(ToHex(bytes.Array<std::uint8_t>()), "A1 B2 C3 D4");

    const KvVariant program(Hex("01 02 03"));
    ASSERT_EQ(m_server->FlashCommandP(&status, 0x0040, 3, program), S_OK);
    EXPECT_EQ(status, 0);
    // The sum takes in the data as well: 0x50 + 0x00 + 0x40 + 0x01 + 0x02 + 0x03 = 0x96.
    EXPECT_EQ(LastReceived(), "0F 50 00 40 01 02 03 00 96 F0 F0");
    EXPECT_EQ(ToHex(m_loader->Read(0x0040, 3)), "01 02 03");
}

TEST_F(FlashLineTest, ARefusalIsMinusTwoAndLeavesTheBufferAlone) {
    StartFlashLine();
    EnterFlash();
    std::array<std::uint8_t, kSector> buffer{};
    // A filler that makes any write visible; the first and last bytes are checked afterwards.
    buffer.fill(0x5A);
    int status = -99;
    // The image ends before a sector at 0xFFC0 does.
    ASSERT_EQ(m_server->FlashCommandRC(&status, static_cast<std::int16_t>(0xFFC0),
                                       static_cast<int>(kSector), buffer.data()),
              S_OK);
    // -2 says the boot loader answered and refused, while -1 is used when no usable answer came.
    EXPECT_EQ(status, -2);
    EXPECT_EQ(buffer[0], 0x5A);
    EXPECT_EQ(buffer[kSector - 1], 0x5A);
}

TEST_F(FlashLineTest, ASectorWrittenReadBackAndVerified) {
    StartFlashLine();
    EnterFlash();
    const auto sector = Pattern(3);
    int status = -99;
    ASSERT_EQ(m_server->WriteFlashSector(0x0200, sector.data(), &status), S_OK);
    EXPECT_EQ(status, 0);
    // Compared with the simulated flash itself before reading back through the server, so that
    // matching mistakes in write and read cannot hide each other.
    EXPECT_EQ(ToHex(m_loader->Read(0x0200, kSector)), ToHex(sector));

    std::array<std::uint8_t, kSector> readBack{};
    ASSERT_EQ(m_server->ReadFlashSector(0x0200, readBack.data(), &status), S_OK);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ToHex(readBack), ToHex(sector));

    int verified = -99;
    ASSERT_EQ(m_server->VerifyFlashSectorToImage(0x0200, sector.data(), &verified), S_OK);
    EXPECT_EQ(verified, 1);
    auto other = sector;
    // One flipped bit in the last byte, 0x7C to 0x7D, shows that the comparison runs to the very
    // end of the sector.
    other[kSector - 1] ^= 0x01;
    ASSERT_EQ(m_server->VerifyFlashSectorToImage(0x0200, other.data(), &verified), S_OK);
    EXPECT_EQ(verified, -1);

    const auto next = Pattern(9);
    ASSERT_EQ(m_server->WriteAndVerifyFlashSector(0x0280, next.data(), &status), S_OK);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ToHex(m_loader->Read(0x0280, kSector)), ToHex(next));
}

// Even at ten bits a character, 137 characters need 1370 / 1200, about 1.14 seconds. The wait for
// a sector answer therefore has to allow for its length and the baud rate.
TEST_F(FlashLineTest, ASectorAnswerLongerThanTheMastersReplyWaitStillArrives) {
    // 137 characters at 1200 baud take longer than the wait for a HART reply.
    StartFlashLine(true, kHartBaud);
    EnterFlash();
    const auto sector = Pattern(5);
    m_loader->Load(0x0400, sector);
    std::array<std::uint8_t, kSector> readBack{};
    int status = -99;
    ASSERT_EQ(m_server->ReadFlashSector(0x0400, readBack.data(), &status), S_OK);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ToHex(readBack), ToHex(sector));
}

TEST_F(FlashLineTest, SectorOperationsPastTheImageFail) {
    StartFlashLine();
    EnterFlash();
    const auto sector = Pattern(1);
    // The address parameter is a signed 16-bit value, so 0xFFC0 is passed as -64. A sector from
    // there would end at 0xFFC0 + 0x80 = 0x10040, beyond 16-bit addresses.
    const auto address = static_cast<std::int16_t>(0xFFC0);
    int status = -99;
    ASSERT_EQ(m_server->WriteAndVerifyFlashSector(address, sector.data(), &status), S_OK);
    EXPECT_EQ(status, -2);
    std::array<std::uint8_t, kSector> buffer{};
    ASSERT_EQ(m_server->ReadFlashSector(address, buffer.data(), &status), S_OK);
    EXPECT_EQ(status, -2);
    int verified = -99;
    ASSERT_EQ(m_server->VerifyFlashSectorToImage(address, sector.data(), &verified), S_OK);
    // Verifying has a scale of its own: 1 for equal and -1 both for a difference and for a sector
    // that could not be read, so the -2 of the other operations does not appear here.
    EXPECT_EQ(verified, -1);
}

TEST_F(FlashLineTest, SetToHartModeLeavesTheBootLoaderAndHartWorksAgain) {
    StartFlashLine();
    EnterFlash();
    int status = -99;
    ASSERT_EQ(m_server->SetToHartMode(&status), S_OK);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(m_loader->Running());
    std::int16_t numberBytes = 0;
    std::int16_t error = -99;
    std::int16_t hartStatus = -99;
    // A full HART exchange proves that both ends have gone back, which the status and the loader's
    // state alone would not show.
    ASSERT_EQ(m_server->BuildCommand(0), S_OK);
    ASSERT_EQ(m_server->SendCommand(&numberBytes, &error, &hartStatus), S_OK);
    EXPECT_EQ(error, 0);
}

TEST_F(FlashLineTest, WithoutABootLoaderCommandsFail) {
    StartFlashLine();  // in HART operation: the device ignores boot-loader frames
    int status = -99;
    std::uint8_t mode = 0xEE;
    ASSERT_EQ(m_server->FlashCommandM(&status, &mode), S_OK);
    EXPECT_EQ(status, -1);
    // The output keeps its old value when no answer arrives, so callers must look at the status
    // first.
    EXPECT_EQ(mode, 0xEE);
    ASSERT_EQ(m_server->SetToHartMode(&status), S_OK);
    EXPECT_EQ(status, -1);
}

// ---------------------------------------------------------------- a scripted boot loader

// The far end of the line played by the test: a pseudo-terminal that answers every boot-loader
// frame (anything ending in the end mark) with one scripted answer.
class ScriptedBootLoader {
public:
    // Members are initialised in the order they are declared, so m_path exists before
    // OpenPseudoTerminal fills it in, and holds the terminal's path when OpenServerSide uses it.
    // The thread starts in the body, once everything Serve touches is ready.
    explicit ScriptedBootLoader(std::vector<std::uint8_t> answer)
        : m_answer(std::move(answer)),
          m_fd(OpenPseudoTerminal(m_path)),
          m_serverSide(OpenServerSide(m_path)) {
        m_thread = std::jthread([this](std::stop_token stop) { Serve(stop); });
    }
    ~ScriptedBootLoader() {
        // Assigning an empty jthread requests the stop and joins. This must come before the
        // descriptors are closed, or Serve could still be reading from one.
        m_thread = {};
        for (const int fd : {m_fd, m_serverSide}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
    ScriptedBootLoader(const ScriptedBootLoader&) = delete;
    ScriptedBootLoader& operator=(const ScriptedBootLoader&) = delete;

    const std::string& Path() const { return m_path; }
    std::uint64_t FramesSeen() const { return m_frames; }
    // An answer lies unread at the server's end.
    bool Owes() const { return kv::hartsim::UnreadByReader(m_serverSide); }

private:
    // Gathers bytes until the last two are F0 F0, then sends the script. Reads may split a frame
    // anywhere: 0F 44 00 44 F0 followed by a lone F0 still counts as one frame and gets one
    // answer.
    void Serve(const std::stop_token& stop) {
        std::vector<std::uint8_t> pending;
        while (!stop.stop_requested()) {
            std::uint8_t chunk[256];
            const ssize_t n = ::read(m_fd, chunk, sizeof chunk);
            // No data, end of file and an error are treated alike: pause briefly and look again,
            // which also brings the loop back to its stop check.
            if (n <= 0) {
                std::this_thread::sleep_for(std::chrono::microseconds{200});
                continue;
            }
            pending.insert(pending.end(), chunk, chunk + n);
            const bool framed = pending.size() >= 2 && pending[pending.size() - 1] == 0xF0 &&
                                pending[pending.size() - 2] == 0xF0;
            if (framed) {
                pending.clear();
                (void)::write(m_fd, m_answer.data(), m_answer.size());
                // Counted after the write, so whoever sees the new count finds the answer already
                // sent. An empty script writes nothing, yet the frame is counted.
                ++m_frames;
            }
        }
    }

    std::vector<std::uint8_t> m_answer;
    std::string m_path;
    int m_fd = -1;
    int m_serverSide = -1;  // OpenServerSide's
    // Atomic because Serve raises it on its own thread while FramesSeen is called from others.
    std::atomic<std::uint64_t> m_frames{0};
    std::jthread m_thread;  // last: stopped before the members it uses go
};

// One scripted answer and what FlashCommandM should make of it. For a status other than 0 the mode
// column is not used, and the test expects the output to be untouched.
struct ScriptCase {
    const char* name;
    const char* answer;
    int status;
    int mode;  // with status 0
};

class ScriptedAnswerTest : public SimLineTest, public ::testing::WithParamInterface<ScriptCase> {
protected:
    // Goes after TearDown, which stops the server and the clock driver that ask it.
    std::unique_ptr<ScriptedBootLoader> m_far;
};

TEST_P(ScriptedAnswerTest, ModeCommand) {
    const ScriptCase& c = GetParam();
    m_far = std::make_unique<ScriptedBootLoader>(Hex(c.answer));
    // The callbacks hold a plain pointer, so m_far must outlive the server that calls them.
    ScriptedBootLoader* far = m_far.get();
    StartServer(
        far->Path(), [far] { return far->FramesSeen(); }, true, [far] { return far->Owes(); });
    int status = -99;
    std::uint8_t mode = 0xEE;
    ASSERT_EQ(m_server->FlashCommandM(&status, &mode), S_OK);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(mode, c.status == 0 ? c.mode : 0xEE);
}

// In these answers 61 accepts and 62 refuses. In the full one the mode 0D follows, then the sum
// 0x61 + 0x0D = 0x6E and the end mark. TailIgnored has neither sum nor end mark and is still
// accepted, so the result rests on the bytes up to the mode.
INSTANTIATE_TEST_SUITE_P(Flash, ScriptedAnswerTest,
                         ::testing::ValuesIn(std::vector<ScriptCase>{
                             {"Accepted", "FF FF FF 0F 61 0D 00 6E F0 F0", 0, kMode},
                             // What follows the answer belongs to no request.
                             {"TailIgnored", "FF FF FF 0F 61 0D 0F 62 00", 0, kMode},
                             {"Refused", "FF FF FF 0F 62", -2, 0},
                             // Complete at the refusal, but shorter than any reply.
                             {"RefusedShort", "0F 62", -1, 0},
                             {"AcceptedShort", "0F 61 0D", -1, 0},
                             // Never complete: the answer times out.
                             {"NoStartByte", "FF FF FF 61 0D 00 6E F0 F0", -1, 0},
                             {"Silence", "", -1, 0},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- arguments

TEST(FlashArgumentTest, BadArgumentsAreRefusedBeforeAnythingIsSent) {
    auto server = MakeServer();
    ASSERT_TRUE(server);
    int status = 0;
    std::uint8_t byte = 0;
    std::array<std::uint8_t, kSector> buffer{};
    KvVariant out;
    // Two bytes offered where the call asks for three, so the length must be checked against the
    // array before it is read.
    const KvVariant shortArray(Hex("01 02"));
    const KvVariant notAnArray(std::int32_t{5});
    struct Row {
        const char* name;
        HRESULT got;
        HRESULT want;
    };
    // The calls run while this list is built, in row order. The 600-byte rows pass a buffer of
    // only 128 bytes, so the length has to be refused before the buffer is touched.
    const std::vector<Row> rows = {
        {"DNoStatus", server->FlashCommandD(nullptr, &byte, &byte), E_POINTER},
        {"INoType", server->FlashCommandI(&status, &byte, nullptr), E_POINTER},
        {"MNoMode", server->FlashCommandM(&status, nullptr), E_POINTER},
        {"ONoStatus", server->FlashCommandO(nullptr), E_POINTER},
        {"RNoBuffer", server->FlashCommandR(&status, 0, 4, nullptr), E_POINTER},
        {"RNegative", server->FlashCommandR(&status, 0, -1, &out), E_INVALIDARG},
        {"RCTooLong", server->FlashCommandRC(&status, 0, 600, buffer.data()), E_INVALIDARG},
        {"RCNoBuffer", server->FlashCommandRC(&status, 0, 4, nullptr), E_POINTER},
        {"PShortArray", server->FlashCommandP(&status, 0, 3, shortArray), E_INVALIDARG},
        {"PNotAnArray", server->FlashCommandP(&status, 0, 1, notAnArray), E_INVALIDARG},
        {"PCNoBuffer", server->FlashCommandPC(&status, 0, 4, nullptr), E_POINTER},
        {"PCTooLong", server->FlashCommandPC(&status, 0, 600, buffer.data()), E_INVALIDARG},
        {"FindNoMode", server->FindFlashMode(nullptr), E_POINTER},
        {"SetNoStatus", server->SetToFlashMode(kMode, nullptr), E_POINTER},
        {"HartNoStatus", server->SetToHartMode(nullptr), E_POINTER},
        {"ReadNoBuffer", server->ReadFlashSector(0, nullptr, &status), E_POINTER},
        {"WriteNoStatus", server->WriteFlashSector(0, buffer.data(), nullptr), E_POINTER},
        {"VerifyNoImage", server->VerifyFlashSectorToImage(0, nullptr, &status), E_POINTER},
        {"WriteVerifyNoBuffer", server->WriteAndVerifyFlashSector(0, nullptr, &status), E_POINTER},
    };
    // Only compares stored results; the trace names the row, since the line number is the same for
    // all of them.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.got, row.want);
    }
    EXPECT_EQ(server->FramesWritten(), 0U);
    // Still empty, so the refused negative read did not store even an empty array in its output.
    EXPECT_EQ(out.Type(), VT_EMPTY);
}

TEST(FlashArgumentTest, IsHartOverIspLeavesItsAnswerAlone) {
    auto server = MakeServer();
    ASSERT_TRUE(server);
    std::int32_t value = 77;
    ASSERT_EQ(server->SetIspHART(1), S_OK);
    EXPECT_EQ(server->IsHartOverIsp(&value), S_OK);
    // The call reports success without writing to its output, even with the flag set. The flag
    // itself is read through Link().
    EXPECT_EQ(value, 77);
    EXPECT_TRUE(server->Link().ispHart);
    ASSERT_EQ(server->SetIspHART(0), S_OK);
    EXPECT_FALSE(server->Link().ispHart);
}

// ---------------------------------------------------------------- ISP port

// Records each modem-line change with the time it was made.
class TimedLineControl final : public LineControl {
public:
    struct Call {
        std::string what;
        kv::platform::TimePoint at;
    };
    // Drives no real line and reports success, so the caller goes on through its whole sequence.
    // Times come from the platform clock, which the fixture replaces, and an entry reads like RTS-
    // or DTR+.
    bool Set(int, Line line, bool on) override {
        std::lock_guard guard(m_mutex);
        m_calls.push_back({std::string(line == Line::Rts ? "RTS" : "DTR") + (on ? "+" : "-"),
                           kv::platform::Clock().Now()});
        return true;
    }
    // Returns a copy made under the lock, because Set may be running on the thread that opens the
    // port.
    std::vector<Call> Calls() const {
        std::lock_guard guard(m_mutex);
        return m_calls;
    }

private:
    mutable std::mutex m_mutex;  // guards m_calls
    std::vector<Call> m_calls;
};

class IspPortTest : public ::testing::Test {
protected:
    kv::platform::FakeTimeSource m_clock;
    // Declared after m_clock so that it is destroyed first and the fake clock outlives its use as
    // the platform's time source.
    kv::platform::ScopedTimeSource m_scoped{m_clock};
    ScratchEnvironment m_env;
};

TEST_F(IspPortTest, TheAdapterGetsItsResetPulseThenTheHartPort) {
    RawLine far;
    ASSERT_TRUE(m_env.MapPort(kSimPort, far.Path()));
    auto server = MakeServer();  // no IO thread: the opening is the clock's only user
    ASSERT_TRUE(server);
    auto control = std::make_shared<TimedLineControl>();
    server->SetLineControl(control);
    ASSERT_EQ(server->SetIspHART(1), S_OK);
    // Opening waits on the fake clock, so it needs a thread of its own while this one moves the
    // time forward. The future is declared after the server it refers to, and its destructor waits
    // for the call to end before the server goes.
    auto opened = std::async(std::launch::async, [&server] {
        return server->OpenHartOverIspPort(kSimPort, kFlashBaud);
    });
    // The pauses checked below add up to 1000 + 10 + 3000 = 4010 ms of fake time. Steps of 1 ms
    // keep the recorded times fine enough for exact comparison.
    ASSERT_TRUE(
        StepWithWaiter(m_clock, opened, std::chrono::milliseconds{1}, std::chrono::seconds{10}));
    EXPECT_EQ(opened.get(), S_OK);
    EXPECT_TRUE(server->IsPortOpen());

    const auto calls = control->Calls();
    std::vector<std::string> names;
    for (const auto& call : calls) {
        names.push_back(call.what);
    }
    // Both lines low, the DTR pulse; then the HART port of the ISP adapter: DTR low, RTS high.
    ASSERT_EQ(names, (std::vector<std::string>{"RTS-", "DTR-", "DTR+", "DTR-", "DTR-", "RTS+"}));
    using std::chrono::milliseconds;
    // Entry 0 is RTS going low, so the intervals run from entry 1: DTR stays low for 1000 ms, high
    // for 10 ms, then low for 3000 ms before the HART port is selected at entry 4.
    EXPECT_EQ(calls[2].at - calls[1].at, milliseconds{1000});
    EXPECT_EQ(calls[3].at - calls[2].at, milliseconds{10});
    EXPECT_EQ(calls[4].at - calls[3].at, milliseconds{3000});
}

TEST_F(IspPortTest, APortThatCannotBeOpenedFails) {
    ASSERT_TRUE(m_env.MapPort(kSimPort, (m_env.Root() / "no-such-tty").string()));
    auto server = MakeServer();
    ASSERT_TRUE(server);
    auto control = std::make_shared<TimedLineControl>();
    server->SetLineControl(control);
    // The failure comes back as S_FALSE, which the SUCCEEDED macro counts as success, so callers
    // have to compare with S_OK.
    EXPECT_EQ(server->OpenHartOverIspPort(kSimPort, kFlashBaud), S_FALSE);
    EXPECT_FALSE(server->IsPortOpen());
    EXPECT_FALSE(server->MasterTimer());
    // No modem line is touched unless the port has opened first.
    EXPECT_TRUE(control->Calls().empty());
}

}  // namespace kv_hart_io_flash_test
}  // namespace kv::hartio::test

/*
 * Checks how the firmware information is put together from device variables and two requests of
 * command 129, without a line. The fixture sets the identity variables, and Read hands
 * ReadJvpFirmwareInfo a fake sender that records each request and then fills the variables or
 * throws. Tests steer the fake through `reply` and `failingSubCmd`, which must be set before Read
 * is called. The last test calls the two text functions directly.
 */
#include "dialogs/JvpFirmwareInfo.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "JvpTestSupport.h"
#include "ScratchEnvironment.h"
#include "cmdline/LaunchParameters.h"
#include "device/CHartDevice.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Notifier.h"
#include "sheet/ShellState.h"
#include "startup/JvpStartup.h"

namespace kv::jvp4000::jvp_firmware_test {
namespace {

using test::JvpVariable;
using test::SetJvpByte;

// What the device's replies leave in the variables, per sub-command of command 129.
struct FirmwareReply {
    // The fraction shows that the check sum is cut, not rounded: 4711.9 is shown as 4711.
    float crc = 4711.9F;
    // Eight characters and no closing zero, so a reader that looked only for a zero would run past
    // the six that make up the date.
    std::vector<char> buildDate = {'2', '4', '0', '3', '1', '5', '9', '9'};
    // Low byte first: 0x02, 0x01 is 0x0102 = 258, and 0x42, 0x41 is read backwards as "AB", which
    // gives "AB 258".
    std::array<std::uint8_t, 4> signature = {0x02, 0x01, 0x42, 0x41};
};

// The device object with the positioner's map, offline; the requests go to a recording fake that
// fills the variables as the replies would, or fails as a lost reply does.
class JvpFirmwareInfoTest : public ::testing::Test {
protected:
    // The three revision bytes give version "9.2.7" on a modem connection: 0x48 shifted right by
    // three bits is 9, followed by 2 and 7.
    void SetUp() override {
        kv::appkit::ResetShell();
        ASSERT_NO_FATAL_FAILURE(test::LoadOfflineJvpDevice());
        JvpVariable("DeviceID")->SetValue(std::uint32_t{1234567});
        SetJvpByte("HWRev", 0x48);
        SetJvpByte("TxRev", 2);
        SetJvpByte("SWRev", 7);
    }
    // The device object is a single shared instance, so it is destroyed here to keep one test's
    // variables out of the next.
    void TearDown() override { CHartDevice::DestroyInstance(); }

    JvpFirmwareFields Read() {
        return ReadJvpFirmwareInfo([this](int cmd, CmdCtrlBlock& block, int subCmd) {
            requests.push_back({cmd, subCmd});
            // Sampled while the request is being made, since a look after Read could not tell
            // whether the volume id was set before or after it.
            if (subCmd == 126) {
                volumeAtNvmRequest = JvpVariable("NVMEM Volume Id")->Value(std::uint8_t{});
                volumeInitialized = JvpVariable("NVMEM Volume Id")->IsInitialized();
            }
            // Comes before the variables are filled, so a failed request leaves them as they were,
            // like a lost reply. The status goes into both the block and the exception.
            if (subCmd == failingSubCmd) {
                block.m_Status = -4;  // no reply
                block.m_Cmd = cmd;
                CKvHartException failure(1);
                failure.SetStatus(-4);
                throw failure;
            }
            if (subCmd == 131) {
                JvpVariable("Firmware CRC")->SetValue(reply.crc);
                JvpVariable("BuildDate")
                    ->SetValue(reply.buildDate.data(),
                               static_cast<std::int32_t>(reply.buildDate.size()));
            } else {
                JvpVariable("NVMEM Signature")->SetValue(reply.signature.data(), 4);
            }
        });
    }

    kv::hartio::test::ScratchEnvironment m_scratch;
    kv::platform::ScriptedNotifier m_notifier;
    FirmwareReply reply;
    // -1 matches neither sub-command in use, so by default both requests succeed.
    int failingSubCmd = -1;
    std::vector<std::pair<int, int>> requests;
    // Starts at -1, which no byte can hold, so a 0 found later proves that the request was seen.
    int volumeAtNvmRequest = -1;
    bool volumeInitialized = false;
};

TEST_F(JvpFirmwareInfoTest, TheFiveFieldsComeFromTheIdentityAndCommand129) {
    const JvpFirmwareFields fields = Read();
    EXPECT_EQ(fields.deviceId, "1234567");
    EXPECT_EQ(fields.version, "9.2.7");
    EXPECT_EQ(fields.checksum, "4711");
    EXPECT_EQ(fields.buildDate, "240315") << "six characters without a closing zero";
    EXPECT_EQ(fields.nvmVersion, "AB 258");
    EXPECT_EQ(requests, (std::vector<std::pair<int, int>>{{129, 131}, {129, 126}}));
    EXPECT_EQ(volumeAtNvmRequest, 0);
    EXPECT_TRUE(volumeInitialized);
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

struct JvpVersionCase {
    const char* name;
    std::int32_t state;
    int muxType;
    const char* version;
};

TEST_F(JvpFirmwareInfoTest, TheVersionShowsTheHardwareRevisionAsTheConnectionReportsIt) {
    // The same byte 0x48 shows as 9 by modem and on multiplexer type 1, but as 1 on types 3 and 5;
    // transmitter and software revision do not change.
    const JvpVersionCase cases[] = {
        {"modem", kv::devframework::ConnModem, 0, "9.2.7"},
        {"multiplexer type 5", kv::devframework::ConnMux, 5, "1.2.7"},
        {"multiplexer type 3", kv::devframework::ConnMux, 3, "1.2.7"},
        {"multiplexer type 1", kv::devframework::ConnMux, 1, "9.2.7"},
    };
    for (const JvpVersionCase& c : cases) {
        SCOPED_TRACE(c.name);
        kv::appkit::Shell().launch.connectionState = c.state;
        kv::appkit::Shell().launch.muxType = c.muxType;
        EXPECT_EQ(Read().version, c.version);
    }
}

TEST_F(JvpFirmwareInfoTest, AFailedRequestShowsOneBoxAndLeavesItsFieldsEmpty) {
    struct Case {
        int failing;
        bool firmwareData;
        std::size_t requestCount;
    };
    // A failure of 131 ends the reading after one request, so 126 is not sent. A failure of 126
    // comes second and leaves the check sum and build date already read in place.
    const Case cases[] = {{131, false, 1}, {126, true, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        kv::platform::ScriptedNotifier notifier;
        failingSubCmd = c.failing;
        // The list belongs to the fixture and grows with each Read, so it is emptied before the
        // requests of this case are counted.
        requests.clear();
        const JvpFirmwareFields fields = Read();
        EXPECT_EQ(fields.deviceId, "1234567");
        EXPECT_EQ(fields.version, "9.2.7");
        EXPECT_EQ(fields.checksum.empty(), !c.firmwareData);
        EXPECT_EQ(fields.buildDate.empty(), !c.firmwareData);
        EXPECT_TRUE(fields.nvmVersion.empty());
        EXPECT_EQ(requests.size(), c.requestCount);
        ASSERT_EQ(notifier.Boxes().size(), 1U);
        EXPECT_EQ(notifier.Boxes()[0].text, CmdCtrlBlock::GetStatusText(-4, 0, 129));
    }
}

TEST_F(JvpFirmwareInfoTest, ACheckSumNoIntegerHoldsStaysEmpty) {
    // Converting NaN, infinity or a float beyond the integer's range is undefined in C++, so such
    // values have to be caught before the conversion; 1e20 is too large even for 64 bits.
    for (const float crc :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1e20F}) {
        reply.crc = crc;
        EXPECT_EQ(Read().checksum, "") << crc;
    }
    reply.crc = -12.7F;
    EXPECT_EQ(Read().checksum, "-12") << "truncated toward zero";
}

TEST(JvpFirmwareTextsTest, NvmVersionAndBuildDateTexts) {
    // 0xFF, 0xFF gives 65535, so the number is unsigned. A date ends at its first zero, which
    // hides the 9s behind it, or after six characters; no data gives an empty text.
    EXPECT_EQ(NvmVersionText({0x02, 0x01, 0x42, 0x41}), "AB 258");
    EXPECT_EQ(NvmVersionText({0xFF, 0xFF, 0x5A, 0x59}), "YZ 65535");
    const char shortDate[] = {'2', '4', '\0', '9', '9', '9'};
    EXPECT_EQ(BuildDateText(shortDate), "24");
    const char longDate[] = {'1', '2', '3', '4', '5', '6', '7'};
    EXPECT_EQ(BuildDateText(longDate), "123456");
    EXPECT_EQ(BuildDateText({}), "");
}

}  // namespace
}  // namespace kv::jvp4000::jvp_firmware_test

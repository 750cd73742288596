#include "status/LampGridStatus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "kv/hartio/CmdCtrlBlock.h"

namespace kv::appkit::lamp_grid_status_test {
namespace {

// Records the lamps set, in order, as (lamp index, lit).
class LampGridRecordingView final : public LampGridView {
public:
    std::vector<std::pair<std::size_t, bool>> lit;
    std::vector<bool> clearsEnabled;
    void SetLampColors(std::size_t, std::uint32_t, std::uint32_t) override {}
    void SetLampLit(std::size_t lamp, bool on) override { lit.emplace_back(lamp, on); }
    void ShowLabel(const StatusLabel&) override {}
    void EnableClears(bool enable) override { clearsEnabled.push_back(enable); }
    void SetTimer(int, std::chrono::milliseconds) override {}
    void KillTimer(int) override {}
    void Repaint() override {}
};

// A bit lamp on "FaultCode1" bit `faultBit` (lamp 0) and the "Low Power" lamp (lamp 1) on "Sig".
struct LampGridDevice {
    std::map<std::string, std::uint8_t> bytes{{"FaultCode1", 0}};
    float sig = 12.0F;
    int reads = 0;
    int faultBit = 4;  // a device option may move the fault lamp's bit
    int tables = 0;    // the lamp tables built
    std::vector<int> sent;

    LampGridOptions Options() {
        LampGridOptions options;
        options.byteNames = {"FaultCode1"};
        options.lamps = [this] {
            ++tables;
            StatusLamp fault;
            fault.byte = 0;
            fault.bit = faultBit;
            // Byte 0 bit 0 never drives the value lamp, whatever the byte holds.
            return std::vector<StatusLamp>{fault, StatusLamp{}};
        };
        options.valueLamps = {ValueLamp{1, "Sig", 3.8F}};
        options.readByte = [this](const std::string& name) { return bytes.at(name); };
        options.readValue = [this](const std::string& name) {
            EXPECT_EQ(name, "Sig");
            return sig;
        };
        options.send = [this](int command, CmdCtrlBlock&) {
            ++reads;
            sent.push_back(command);
        };
        return options;
    }
};

struct LowPowerCase {
    const char* name;
    float sig;
    bool lit;
};

TEST(LampGridStatusTest, ALampBelowALimitLightsUnderItOnly) {
    const LowPowerCase cases[] = {
        {"3.79 mA", 3.79F, true},
        {"3.8 mA", 3.8F, false},
        {"12 mA", 12.0F, false},
        {"0 mA", 0.0F, true},
        {"not a number", std::numeric_limits<float>::quiet_NaN(), false},
    };
    for (const LowPowerCase& c : cases) {
        SCOPED_TRACE(c.name);
        LampGridDevice device;
        device.sig = c.sig;
        LampGridRecordingView view;
        LampGridStatus status(device.Options(), view);
        status.OnInitDialog();
        status.OnSetActive();
        const std::vector<std::pair<std::size_t, bool>> expected = {{0, false}, {1, c.lit}};
        EXPECT_EQ(view.lit, expected) << "activation draws both lamps";
    }
}

TEST(LampGridStatusTest, ARefreshRedrawsTheValueLampOnlyWhenItChanges) {
    LampGridDevice device;
    LampGridRecordingView view;
    LampGridStatus status(device.Options(), view);
    status.OnInitDialog();
    status.OnSetActive();
    view.lit.clear();

    device.sig = 11.0F;  // still above: nothing to redraw
    status.ShowStatus(false);
    EXPECT_TRUE(view.lit.empty());

    device.sig = 3.5F;
    status.ShowStatus(false);
    EXPECT_EQ(view.lit, (std::vector<std::pair<std::size_t, bool>>{{1, true}}));

    view.lit.clear();
    device.bytes["FaultCode1"] = 0x11;  // the bit lamp changes; bit 0 is not the value lamp's
    status.ShowStatus(false);
    EXPECT_EQ(view.lit, (std::vector<std::pair<std::size_t, bool>>{{0, true}}));
    EXPECT_EQ(device.reads, 4) << "one read per show";
}

TEST(LampGridStatusTest, TheTableIsTakenAtActivationAndTheTicksReuseIt) {
    LampGridDevice device;
    LampGridRecordingView view;
    LampGridStatus status(device.Options(), view);
    status.OnInitDialog();
    status.OnSetActive();
    EXPECT_EQ(device.tables, 2) << "set-up and activation";

    // An option read meanwhile moves the fault lamp to bit 2; the ticks keep the shown table.
    device.faultBit = 2;
    view.lit.clear();
    device.bytes["FaultCode1"] = 0x04;
    for (int tick = 0; tick < 3; ++tick) {
        status.OnTimer(4);
    }
    EXPECT_EQ(device.tables, 2) << "a tick builds no table";
    EXPECT_EQ(view.lit, (std::vector<std::pair<std::size_t, bool>>{{0, false}}))
        << "bit 4 of 0x04, by the table taken at activation";

    // The next activation takes the device's table and draws by it.
    view.lit.clear();
    status.OnSetActive();
    EXPECT_EQ(device.tables, 3);
    EXPECT_EQ(view.lit, (std::vector<std::pair<std::size_t, bool>>{{0, true}, {1, false}}));
}

// A clear button without a question, usable only when the activation allowed it: the clear is
// sent at once and the status read again, and an activation that disallows it sends nothing.
TEST(LampGridStatusTest, AClearWithoutQuestionFollowsTheActivationsPermission) {
    LampGridDevice device;
    bool allowed = true;
    LampGridOptions options = device.Options();
    options.clears = {StatusClear{"", -1}};
    options.clearAllowed = [&allowed] { return allowed; };
    LampGridRecordingView view;
    LampGridStatus status(std::move(options), view);
    status.OnInitDialog();
    status.OnSetActive();
    device.sent.clear();

    status.OnClear(0);
    EXPECT_EQ(device.sent, (std::vector<int>{138, 136})) << "cleared and read again, unasked";

    allowed = false;
    status.OnSetActive();
    device.sent.clear();
    status.OnClear(0);
    EXPECT_TRUE(device.sent.empty());
    EXPECT_EQ(view.clearsEnabled, (std::vector<bool>{true, false}));
    EXPECT_FALSE(status.ClearsEnabled());

    // The permission is the activation's: allowing it later changes nothing until the next one.
    allowed = true;
    status.OnClear(0);
    EXPECT_TRUE(device.sent.empty());
}

}  // namespace
}  // namespace kv::appkit::lamp_grid_status_test

#pragma once
// The running model of a device given by a DeviceDescription: its named values, moved by their
// behaviours on the platform clock, and the handlers of its described commands. Installed on a
// device, the model is shared by that device's command handlers and variable sources and lives
// as long as they do. Not thread-safe: the owning line serialises every call.

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "kv/hartsim/DeviceCommand.h"
#include "kv/hartsim/DeviceDescription.h"
#include "kv/hartsim/DeviceState.h"

namespace kv::hartsim {

class LineSimulator;
class SimDevice;

class DescribedDevice {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    // start: the origin of the swinging values.
    DescribedDevice(DeviceDescription description, TimePoint start);

    // Gives the device the described commands, dynamic variables and unit codes.
    static void Install(const std::shared_ptr<DescribedDevice>& model, SimDevice& device);

    const DeviceDescription& Description() const { return m_description; }
    double Number(std::size_t value, TimePoint now);
    const std::string& Text(std::size_t value) const { return m_live.at(value).text; }
    CommandResult Execute(SimDevice& device, const CommandDescription& command,
                          const CommandRequest& request);

private:
    struct Live {
        double base = 0.0;     // the written value
        double current = 0.0;  // where a following value has got to
        std::string text;
    };
    struct Write {
        std::size_t value = 0;
        double number = 0.0;
        std::string text;
    };

    void Advance(TimePoint now);
    double Output(std::size_t value, TimePoint now) const;
    std::uint8_t Check(const Write& write) const;
    void Apply(const Write& write);
    Write Decode(std::size_t value, class ByteReader& in) const;
    void Encode(std::size_t value, TimePoint now, class ByteWriter& out);

    DeviceDescription m_description;
    TimePoint m_start;
    TimePoint m_advanced;  // when the following values were last moved
    std::vector<Live> m_live;
};

// The device's state with the description's `device` settings applied on top. Throws
// DescriptionError for settings the command line would refuse.
DeviceState DescribedState(const DeviceDescription& description, DeviceState base);

// Makes device `index` of the line the described device.
void InstallDescription(LineSimulator& line, std::size_t index,
                        const DeviceDescription& description);

}  // namespace kv::hartsim

/*
 * Simulates a device from a description of its values, commands and variables. InstallDescription
 * makes one shared model and hooks its callbacks into a SimDevice; a command then decodes, checks
 * and applies its request fields and encodes the reply. m_live holds the changing part of each
 * value at the same index as its description. No timer runs: time-dependent values are brought up
 * to date by Advance when something reads them or a command arrives.
 */
#include "kv/hartsim/DescribedDevice.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "kv/hartsim/ByteReader.h"
#include "kv/hartsim/ByteWriter.h"
#include "kv/hartsim/CommandLine.h"
#include "kv/hartsim/DeviceClock.h"
#include "kv/hartsim/LineSimulator.h"
#include "kv/hartsim/PackedAscii.h"
#include "kv/hartsim/SimDevice.h"

namespace kv::hartsim {

namespace {

using Seconds = std::chrono::duration<double>;

std::string LatinText(std::span<const std::uint8_t> bytes) {
    const auto end = std::ranges::find(bytes, std::uint8_t{0});
    return {bytes.begin(), end};
}

}  // namespace

DescribedDevice::DescribedDevice(DeviceDescription description, TimePoint start)
    : m_description(std::move(description)), m_start(start), m_advanced(start) {
    for (const ValueDescription& v : m_description.values) {
        m_live.push_back({v.initial, v.initial, v.initialText});
    }
}

// The callbacks hold the shared pointer, so the model lives as long as the device keeps them. They
// find their command by index, which requires the description's command list to stay unchanged
// after installation.
void DescribedDevice::Install(const std::shared_ptr<DescribedDevice>& model, SimDevice& device) {
    const DeviceDescription& d = model->m_description;
    for (std::size_t i = 0; i < d.commands.size(); ++i) {
        device.SetCommand(
            d.commands[i].number, [model, i](SimDevice& self, const CommandRequest& request) {
                return model->Execute(self, model->m_description.commands[i], request);
            });
    }
    for (const VariableBinding& b : d.variables) {
        device.SetVariableSource(b.slot, [model, value = b.value](TimePoint now) {
            return static_cast<float>(model->Number(value, now));
        });
        if (b.units) {
            device.State().variables[b.slot].units = *b.units;
        }
    }
}

double DescribedDevice::Number(std::size_t value, TimePoint now) {
    Advance(now);
    return Output(value, now);
}

void DescribedDevice::Advance(TimePoint now) {
    // A second read at the same moment, or one with an earlier time, must not move the values
    // again.
    if (now <= m_advanced) {
        return;
    }
    const double elapsed = Seconds(now - m_advanced).count();
    // In declaration order, so a value's leader has already moved to `now`.
    for (std::size_t i = 0; i < m_live.size(); ++i) {
        const ValueDescription& v = m_description.values[i];
        if (!v.follows) {
            continue;
        }
        // The exact first-order step for a leader that held still since the last move; a
        // leader only jumps when it is written, and every write advances first.
        const double target = Output(*v.follows, now);
        // One tau after the leader jumped from 0 to 100, keep is about 0.37 and the value stands
        // at about 63.
        const double keep = std::exp(-elapsed / Seconds(v.tau).count());
        m_live[i].current = target + (m_live[i].current - target) * keep;
    }
    m_advanced = now;
}

double DescribedDevice::Output(std::size_t value, TimePoint now) const {
    const ValueDescription& v = m_description.values.at(value);
    const Live& live = m_live.at(value);
    if (v.follows) {
        return live.current;
    }
    // A period of 0 means a constant value and must not reach the division below.
    if (v.sinePeriod.count() <= 0) {
        return live.base;
    }
    // The phase counts from m_start: the wave begins at base and reaches base plus the amplitude
    // after a quarter period.
    const double cycles = Seconds(now - m_start) / Seconds(v.sinePeriod);
    return live.base + v.sineAmplitude * std::sin(2.0 * std::numbers::pi * cycles);
}

// A request takes effect as a whole or not at all, because all fields are decoded and checked
// before the first is applied. Data that is too short throws from the reader before any value
// changes; bytes left over are ignored.
CommandResult DescribedDevice::Execute(SimDevice& device, const CommandDescription& command,
                                       const CommandRequest& request) {
    ByteReader in(request.data);
    std::vector<Write> writes;
    for (const std::size_t value : command.request) {
        writes.push_back(Decode(value, in));
    }
    // Commands without request fields only read, so they still work under write protection.
    if (!writes.empty() && device.State().writeProtected) {
        return {kRcWriteProtected, {}};
    }
    for (const Write& write : writes) {
        if (const std::uint8_t refused = Check(write); refused != kRcSuccess) {
            return {refused, {}};
        }
    }
    // Must come before the writes: the time already passed belongs to the old values, and
    // followers would otherwise chase the new one from too early.
    Advance(request.now);
    for (const Write& write : writes) {
        Apply(write);
    }
    if (!writes.empty() && command.configChange) {
        device.MarkConfigChanged();
    }
    ByteWriter out;
    for (const std::size_t value : command.reply) {
        Encode(value, request.now, out);
    }
    return {kRcSuccess, out.Take()};
}

DescribedDevice::Write DescribedDevice::Decode(std::size_t value, ByteReader& in) const {
    const ValueDescription& v = m_description.values[value];
    // A double holds every 32-bit integer and every float exactly, so one number field serves all
    // numeric types.
    Write write{value, 0.0, {}};
    switch (v.type) {
        case FieldType::U8:
            write.number = in.U8();
            break;
        case FieldType::U16:
            write.number = in.U16();
            break;
        case FieldType::U24:
            write.number = in.U24();
            break;
        case FieldType::U32:
            write.number = in.U32();
            break;
        case FieldType::Float:
            write.number = in.Float();
            break;
        case FieldType::Packed:
            write.text = UnpackAscii(in.Bytes(v.WireSize()));
            break;
        case FieldType::Latin:
            write.text = LatinText(in.Bytes(v.WireSize()));
            break;
    }
    return write;
}

std::uint8_t DescribedDevice::Check(const Write& write) const {
    const ValueDescription& v = m_description.values[write.value];
    // Written as "not inside", so that a NaN is refused wherever a range is given.
    if (v.min && !(write.number >= *v.min)) {
        return kRcParameterTooSmall;
    }
    if (v.max && !(write.number <= *v.max)) {
        return kRcParameterTooLarge;
    }
    return kRcSuccess;
}

void DescribedDevice::Apply(const Write& write) {
    const ValueDescription& v = m_description.values[write.value];
    Live& live = m_live[write.value];
    if (v.IsText()) {
        live.text = write.text;
    } else if (v.follows) {
        live.current = write.number;  // set where it stands; it goes on following from there
    } else {
        // For a sine value this moves the centre, and the wave goes on in its phase.
        live.base = write.number;
    }
}

void DescribedDevice::Encode(std::size_t value, TimePoint now, ByteWriter& out) {
    const ValueDescription& v = m_description.values[value];
    if (v.type == FieldType::Packed) {
        out.Bytes(PackAscii(m_live[value].text, v.chars));
        return;
    }
    if (v.type == FieldType::Latin) {
        // Shorter text is padded with zero bytes, where LatinText stops when reading; longer text
        // is cut.
        std::vector<std::uint8_t> bytes(v.chars, 0);
        const std::string& text = m_live[value].text;
        std::copy_n(text.begin(), std::min(text.size(), bytes.size()), bytes.begin());
        out.Bytes(bytes);
        return;
    }
    const double number = Number(value, now);
    if (v.type == FieldType::Float) {
        out.Float(static_cast<float>(number));
        return;
    }
    // A whole-number value that a following value left between steps goes out rounded.
    const double whole =
        std::isnan(number) ? 0.0 : std::clamp(std::round(number), v.Lowest(), v.Highest());
    const auto n = static_cast<std::uint32_t>(whole);
    switch (v.type) {
        case FieldType::U8:
            out.U8(static_cast<std::uint8_t>(n));
            break;
        case FieldType::U16:
            out.U16(static_cast<std::uint16_t>(n));
            break;
        case FieldType::U24:
            out.U24(n);
            break;
        default:
            out.U32(n);
            break;
    }
}

// Works on its own copy of base, so a bad setting throws without changing the caller's state.
DeviceState DescribedState(const DeviceDescription& description, DeviceState base) {
    if (const std::string e = ApplyDeviceSettings(base, description.deviceSettings); !e.empty()) {
        throw DescriptionError(e);
    }
    return base;
}

void InstallDescription(LineSimulator& line, std::size_t index,
                        const DeviceDescription& description) {
    // The model gets its own copy of the description, and its sines start at this moment.
    auto model = std::make_shared<DescribedDevice>(description, DeviceClock().Now());
    line.EditDevice(index,
                    [&model](SimDevice& device) { DescribedDevice::Install(model, device); });
}

}  // namespace kv::hartsim

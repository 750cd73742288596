/*
 * Simulates a device's boot loader: a flash image in memory, read and programmed by framed
 * requests. InstallBootLoader ties it to a line, where HART command 129 with subcommand 2 starts
 * it through Enter. From then on Feed passes bytes to the receiver, runs each finished request
 * through Execute and collects the framed answers, until an O request ends the session. The public
 * methods lock the mutex that guards the mode, the running flag, the receiver and the image; the
 * private helpers rely on Feed holding it.
 */
#include "kv/hartsim/BootLoader.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

#include "kv/hartsim/BootLoaderReceiver.h"
#include "kv/hartsim/ByteReader.h"
#include "kv/hartsim/DeviceCommand.h"
#include "kv/hartsim/LineSimulator.h"
#include "kv/hartsim/SimDevice.h"

namespace kv::hartsim {

namespace {

constexpr std::array<std::uint8_t, 3> kLeadIn{0xFF, 0xFF, 0xFF};
constexpr std::array<std::uint8_t, 2> kEnd{0xF0, 0xF0};

constexpr std::uint8_t kEnterBootLoaderCommand = 129;
constexpr std::uint8_t kEnterBootLoaderSubCommand = 2;

// High byte first: 0x12 0x34 is address 0x1234. The body must hold at least two bytes; Program
// checks its length first, and the receiver gives R a body of fixed length.
std::size_t AddressOf(const std::vector<std::uint8_t>& body) {
    return static_cast<std::size_t>(body[0]) << 8 | body[1];
}

std::string Note(const BootLoaderRequest& request) {
    std::string note = "boot loader ";
    note += static_cast<char>(request.letter);
    if (!request.sumOk) {
        note += " (sum wrong)";
    }
    return note;
}

}  // namespace

BootLoader::BootLoader(BootLoaderIdentity identity)
    : m_identity(identity), m_image(kImageSize, kErased) {}

void BootLoader::Enter(std::uint8_t mode) {
    std::lock_guard lock(m_mutex);
    m_running = true;
    m_mode = mode;
    // Drops any half-collected frame of an earlier session, so the new one starts by looking for a
    // lead-in.
    m_receiver.Reset();
}

bool BootLoader::Running() const {
    std::lock_guard lock(m_mutex);
    return m_running;
}

std::uint8_t BootLoader::Mode() const {
    std::lock_guard lock(m_mutex);
    return m_mode;
}

std::vector<std::uint8_t> BootLoader::Read(std::size_t address, std::size_t length) const {
    std::lock_guard lock(m_mutex);
    // Comparing with the room left, after the address itself is checked, keeps a huge length from
    // overflowing a sum. A length of 0 at the very end of the image is allowed.
    if (address > kImageSize || length > kImageSize - address) {
        throw std::out_of_range("boot loader: read past the flash image");
    }
    const auto first = m_image.begin() + static_cast<long>(address);
    return {first, first + static_cast<long>(length)};
}

void BootLoader::Load(std::size_t address, std::span<const std::uint8_t> bytes) {
    std::lock_guard lock(m_mutex);
    if (address > kImageSize || bytes.size() > kImageSize - address) {
        throw std::out_of_range("boot loader: load past the flash image");
    }
    std::copy(bytes.begin(), bytes.end(), m_image.begin() + static_cast<long>(address));
}

std::vector<BootLoaderExchange> BootLoader::Feed(std::span<const std::uint8_t> bytes) {
    std::lock_guard lock(m_mutex);
    std::vector<BootLoaderExchange> exchanges;
    for (const std::uint8_t b : bytes) {
        // Bytes after the O frame are HART again: they are not the loader's to take.
        if (!m_running) {
            break;
        }
        // A frame may span several calls, since the receiver keeps its progress between them; one
        // call may also complete several frames.
        if (auto request = m_receiver.Push(b)) {
            exchanges.push_back({request->raw, Execute(*request), Note(*request)});
        }
    }
    return exchanges;
}

std::vector<std::uint8_t> BootLoader::Execute(const BootLoaderRequest& request) {
    // Checked before the letter, so a damaged request changes nothing: a bad O, for example,
    // leaves the loader running.
    if (!request.sumOk) {
        return Answer(kRefused, {});
    }
    switch (request.letter) {
        case 'D':
        case 'I': {
            const std::array<std::uint8_t, 2> identity{m_identity.manufacturerId,
                                                       m_identity.deviceType};
            return Answer(kAccepted, identity);
        }
        case 'M':
            return Answer(kAccepted, std::span(&m_mode, 1));
        case 'O':
            // Feed sees the flag before its next byte; the answer to this request is still
            // returned.
            m_running = false;
            return Answer(kAccepted, {});
        case 'R':
            return ReadSector(request.body);
        case 'P':
            return Answer(Program(request.body) ? kAccepted : kRefused, {});
        default:
            return Answer(kRefused, {});
    }
}

std::vector<std::uint8_t> BootLoader::ReadSector(const std::vector<std::uint8_t>& body) const {
    const std::size_t address = AddressOf(body);
    // Only a whole sector is answered, so the last address accepted is kImageSize - kSectorSize.
    // The address need not be a multiple of the sector size.
    if (address + kSectorSize > kImageSize) {
        return Answer(kRefused, {});
    }
    return Answer(kAccepted, std::span(m_image).subspan(address, kSectorSize));
}

// Copies the bytes after the address over whatever the image holds, with no erase needed first. A
// refused request writes nothing, and one with an address but no data is accepted without effect.
bool BootLoader::Program(const std::vector<std::uint8_t>& body) {
    if (body.size() < kBootAddressLength) {
        return false;
    }
    const std::size_t address = AddressOf(body);
    const std::size_t length = body.size() - kBootAddressLength;
    if (length > kImageSize - address) {
        return false;
    }
    std::copy(body.begin() + kBootAddressLength, body.end(),
              m_image.begin() + static_cast<long>(address));
    return true;
}

std::vector<std::uint8_t> BootLoader::Answer(std::uint8_t status,
                                             std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> out(kLeadIn.begin(), kLeadIn.end());
    out.push_back(kBootStartByte);
    out.push_back(status);
    out.insert(out.end(), bytes.begin(), bytes.end());
    // The sum covers the status and the data but not the lead-in, start byte or end mark. It is
    // kept to 16 bits and sent high byte first: a status of 0x01 with data 0xFF 0x02 would add up
    // to 0x0102.
    std::uint16_t sum = status;
    for (const std::uint8_t b : bytes) {
        sum = static_cast<std::uint16_t>(sum + b);
    }
    out.push_back(static_cast<std::uint8_t>(sum >> 8));
    out.push_back(static_cast<std::uint8_t>(sum));
    out.insert(out.end(), kEnd.begin(), kEnd.end());
    return out;
}

void InstallBootLoader(LineSimulator& line, std::size_t device,
                       std::shared_ptr<BootLoader> loader) {
    line.EditDevice(device, [&loader](SimDevice& sim) {
        sim.SetCommand(kEnterBootLoaderCommand,
                       [loader](SimDevice&, const CommandRequest& request) {
                           ByteReader reader(request.data);
                           const std::uint8_t subCommand = reader.U8();
                           const std::uint8_t mode = reader.U8();
                           // Any other subcommand is refused before Enter, so the loader's state
                           // is untouched.
                           if (subCommand != kEnterBootLoaderSubCommand) {
                               return CommandResult{kRcInvalidSelection, {}};
                           }
                           // The answer still goes out in HART; the loader takes the next frame.
                           loader->Enter(mode);
                           return CommandResult{kRcSuccess, {subCommand, mode}};
                       });
    });
    line.AttachBootLoader(std::move(loader));
}

}  // namespace kv::hartsim

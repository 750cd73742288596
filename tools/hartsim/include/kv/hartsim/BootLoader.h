#pragma once
// The boot loader of a simulated device that can be reprogrammed: while it runs it owns the
// line (HART frames go unanswered) and answers the boot-loader frames D, I (identity), M (mode),
// O (leave, back to HART), R (one 128-byte sector from an address: the request names no length)
// and P (program the bytes at an address) from a 64 KiB flash image. Answers are lead-in, 0x0F,
// a status byte (0x61 accepted, 0x62 refused), the answer bytes, their 16-bit sum and 0xF0 0xF0.
// A frame with a wrong sum, an unknown letter or an address range past the image is refused.
//
// Thread-safe: every method takes the loader's own lock. A line that owns a loader calls it
// under the line's lock, never the other way round.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "kv/hartsim/BootLoaderReceiver.h"

namespace kv::hartsim {

class LineSimulator;

struct BootLoaderIdentity {
    std::uint8_t manufacturerId = 0;
    std::uint8_t deviceType = 0;
};

// One frame the loader received and what it put on the line for it (nothing for a frame it
// could not take as a request).
struct BootLoaderExchange {
    std::vector<std::uint8_t> request;
    std::vector<std::uint8_t> reply;
    std::string note;
};

class BootLoader {
public:
    static constexpr std::size_t kImageSize = 0x10000;
    static constexpr std::size_t kSectorSize = 128;
    static constexpr std::uint8_t kAccepted = 0x61;
    static constexpr std::uint8_t kRefused = 0x62;
    // Erased flash.
    static constexpr std::uint8_t kErased = 0xFF;

    explicit BootLoader(BootLoaderIdentity identity);

    // The device restarts into the boot loader in this mode.
    void Enter(std::uint8_t mode);
    bool Running() const;
    std::uint8_t Mode() const;

    // The image, for tests and set-up; Load throws std::out_of_range past the image's end.
    std::vector<std::uint8_t> Read(std::size_t address, std::size_t length) const;
    void Load(std::size_t address, std::span<const std::uint8_t> bytes);

    // Bytes from the master while the loader runs.
    std::vector<BootLoaderExchange> Feed(std::span<const std::uint8_t> bytes);

private:
    std::vector<std::uint8_t> Execute(const BootLoaderRequest& request);
    std::vector<std::uint8_t> ReadSector(const std::vector<std::uint8_t>& body) const;
    bool Program(const std::vector<std::uint8_t>& body);
    static std::vector<std::uint8_t> Answer(std::uint8_t status,
                                            std::span<const std::uint8_t> bytes);

    const BootLoaderIdentity m_identity;
    mutable std::mutex m_mutex;  // guards every member below
    bool m_running = false;
    std::uint8_t m_mode = 0;
    BootLoaderReceiver m_receiver;
    std::vector<std::uint8_t> m_image;
};

// Makes device `device` of the line start `loader` when it gets HART command 129 with
// sub-command 2 and a mode byte, and lets the loader own the line while it runs. Throws
// std::out_of_range for a device the line does not have.
void InstallBootLoader(LineSimulator& line, std::size_t device, std::shared_ptr<BootLoader> loader);

}  // namespace kv::hartsim

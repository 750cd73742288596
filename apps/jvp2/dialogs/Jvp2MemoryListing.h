#pragma once
// The memory listing of the Backup NVM dialog: four areas of the positioner's non-volatile
// memory read with Read Memory frames (252 with a 16-bit address, 24 bytes a reply) and shown
// as a hexadecimal listing of 16 bytes a row, which the user can save as a text file. Every reply
// is checked: a frame that is not answered cleanly ends the load with a message, nothing of the
// failed area is listed and Save stays disabled, so a listing never shows bytes the device did
// not send. A second load appends its listing below the first. UI thread only.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "hart/MemoryBlock.h"
#include "report/FileChoice.h"

class IKVHartIO;

namespace kv::jvp2 {

struct MemoryArea {
    std::uint16_t start = 0;
    std::uint16_t end = 0;  // exclusive
};

// The areas in the order they are read and listed.
inline constexpr std::array<MemoryArea, 4> kListedMemoryAreas{
    {{0x0E00, 0x1000}, {0x0D00, 0x0D80}, {0x0D80, 0x0E00}, {0x0C80, 0x0D00}}};
inline constexpr std::size_t kMemoryFrameBytes = kv::appkit::kMemoryBlockBytes;
inline constexpr std::size_t kMemoryRowBytes = 16;

inline constexpr char kMemoryLoadingText[] = "Loading NVM Data, Please Wait ...";
inline constexpr char kMemoryFileFailedText[] = "Could not open file";
inline constexpr char kMemoryFileFilter[] = "dmp files | *.dmp|All files | *.*||";
inline constexpr char kMemoryFileExtension[] = "dmp";

using MemoryFrame = kv::appkit::MemoryBlock;

// One Read Memory frame's reply, or why there is none.
struct MemoryFrameReply {
    std::optional<MemoryFrame> bytes;
    std::string failure;
};

class MemoryFrameReader {
public:
    virtual ~MemoryFrameReader() = default;
    virtual MemoryFrameReply Read(std::uint16_t address) = 0;
};

// Read Memory through the program's HART I/O server: answered, response code 0, and the
// device's own byte count covering the 24 bytes (appkit's ReadMemoryBlock).
class ServerMemoryFrameReader final : public MemoryFrameReader {
public:
    explicit ServerMemoryFrameReader(IKVHartIO& server) : m_server(server) {}
    MemoryFrameReply Read(std::uint16_t address) override;

private:
    IKVHartIO& m_server;
};

// The rows of `bytes` listed from `start`, 16 bytes a row ("%04X   ", then "%02X " per byte with
// two more blanks after the eighth, then CR LF); a last partial row is not listed.
std::string MemoryListingRows(std::uint16_t start, std::span<const std::uint8_t> bytes);

// What the dialog shows while the model works.
class MemoryListingView {
public:
    virtual ~MemoryListingView() = default;
    // The edit's text, repainted at once.
    virtual void ShowListing(const std::string& text) = 0;
    virtual void SetSaveEnabled(bool enabled) = 0;
    virtual void SetWaitCursor(bool on) = 0;
    virtual void ShowMessage(const std::string& text) = 0;
};

class Jvp2MemoryListingModel {
public:
    explicit Jvp2MemoryListingModel(MemoryListingView& view) : m_view(view) {}

    // Reads the four areas and appends their rows area by area; true when every frame was
    // answered. A failed frame ends the load with its message and Save disabled.
    bool Load(MemoryFrameReader& reader);
    // Asks for the file (save dialog, ".dmp", overwrite prompt) and writes the listing to it as
    // it stands (CR LF line ends); false when cancelled or, after the message, when the file
    // cannot be written.
    bool Save(const kv::appkit::FileChooser& chooser);

    const std::string& Listing() const { return m_listing; }
    bool CanSave() const { return m_complete && !m_listing.empty(); }

private:
    MemoryListingView& m_view;
    std::string m_listing;
    bool m_complete = false;  // the last load read every area
};

}  // namespace kv::jvp2

#include "dialogs/Jvp2MemoryListing.h"

#include <cstdio>
#include <fstream>
#include <vector>

#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/hartio/IKVHartIO.h"
#include "kv/platform/KvComError.h"
#include "ui/WaitCursor.h"

namespace kv::jvp2 {

namespace {

constexpr int kAnswered = 1;  // the outcome of an answered frame, as a command block has it
// The reply's byte count: the two status bytes and the frame's bytes.
constexpr int kReplyCount = 2 + static_cast<int>(kMemoryFrameBytes);

std::string AddressText(std::uint16_t address) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", address);
    return text;
}

}  // namespace

MemoryFrameReply ServerMemoryFrameReader::Read(std::uint16_t address) {
    KvThrowIfFailed(m_server.BuildCommand(static_cast<std::uint8_t>(kReadMemoryFrame)),
                    "BuildCommand");
    KvThrowIfFailed(m_server.AddInt2(static_cast<std::int16_t>(address)), "AddInt2");
    std::int16_t count = 0;
    std::int16_t error = 0;
    std::int16_t status = 0;
    KvThrowIfFailed(m_server.SendCommand(&count, &error, &status), "SendCommand");
    // As a command block judges it: answered, and with response code 0.
    MemoryFrameReply reply;
    const int responseCode = (status >> 8) & 0xFF;
    if (error == 0 && responseCode == 0 && count < kReplyCount) {
        reply.failure = "Reading the memory at " + AddressText(address) +
                        " failed: the reply held fewer than 24 bytes.";
        return reply;
    }
    if (error != 0 || responseCode != 0) {
        reply.failure =
            "Reading the memory at " + AddressText(address) + " failed: " +
            CmdCtrlBlock::GetStatusText(error != 0 ? error : kAnswered, status, kReadMemoryFrame);
        return reply;
    }
    MemoryFrame bytes{};
    for (std::uint8_t& byte : bytes) {
        KvThrowIfFailed(m_server.GetChar(&byte), "GetChar");
    }
    reply.bytes = bytes;
    return reply;
}

std::string MemoryListingRows(std::uint16_t start, std::span<const std::uint8_t> bytes) {
    constexpr std::size_t kHalfRow = 8;
    std::string rows;
    char field[8];
    for (std::size_t row = 0; row + kMemoryRowBytes <= bytes.size(); row += kMemoryRowBytes) {
        rows += AddressText(static_cast<std::uint16_t>(start + row));
        rows += "   ";
        for (std::size_t i = 0; i < kMemoryRowBytes; ++i) {
            std::snprintf(field, sizeof field, "%02X ", bytes[row + i]);
            rows += field;
            if (i + 1 == kHalfRow) {
                rows += "  ";
            }
        }
        rows += "\r\n";
    }
    return rows;
}

bool Jvp2MemoryListingModel::Load(MemoryFrameReader& reader) {
    const kv::ui::HostWaitCursor<MemoryListingView> wait(m_view);
    m_complete = false;
    m_view.SetSaveEnabled(false);
    m_view.ShowListing(kMemoryLoadingText);
    const std::string before = m_listing;
    for (const MemoryArea& area : kListedMemoryAreas) {
        std::vector<std::uint8_t> buffer;
        // A frame is asked while its address is below the area's end, so the last one reaches
        // past it; only the area's own bytes are listed.
        for (std::uint32_t address = area.start; address < area.end; address += kMemoryFrameBytes) {
            const MemoryFrameReply reply = reader.Read(static_cast<std::uint16_t>(address));
            if (!reply.bytes) {
                m_listing = before;
                m_view.ShowListing(m_listing);
                m_view.ShowMessage(reply.failure);
                return false;
            }
            buffer.insert(buffer.end(), reply.bytes->begin(), reply.bytes->end());
        }
        buffer.resize(static_cast<std::size_t>(area.end - area.start));
        m_listing += MemoryListingRows(area.start, buffer);
        m_view.ShowListing(m_listing);
    }
    m_complete = true;
    m_view.SetSaveEnabled(true);
    return true;
}

bool Jvp2MemoryListingModel::Save(const kv::appkit::FileChooser& chooser) {
    if (!CanSave()) {
        return false;
    }
    kv::appkit::FileChoice choice;
    choice.mode = kv::appkit::FileChoice::Mode::Save;
    choice.defaultExtension = kMemoryFileExtension;
    choice.filter = kMemoryFileFilter;
    choice.promptOverwrite = true;
    const std::optional<std::string> path = chooser(choice);
    if (!path) {
        return false;
    }
    std::ofstream file(*path, std::ios::binary | std::ios::trunc);
    if (file) {
        file.write(m_listing.data(), static_cast<std::streamsize>(m_listing.size()));
        file.close();
    }
    if (!file) {
        m_view.ShowMessage(kMemoryFileFailedText);
        return false;
    }
    return true;
}

}  // namespace kv::jvp2

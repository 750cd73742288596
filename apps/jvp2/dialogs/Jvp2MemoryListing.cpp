/*
 * Reads memory areas frame by frame, turns them into text rows and saves the collected text. The
 * model drives a reader for the bytes and a view for the display, so it knows neither the server
 * nor the widgets. Load gathers one area in a buffer, formats it and appends it to the listing;
 * Save works only after a load that completed.
 */
#include "dialogs/Jvp2MemoryListing.h"

#include <cstdio>
#include <fstream>
#include <utility>
#include <vector>

#include "hart/MemoryBlock.h"
#include "kv/platform/ProfileFile.h"
#include "ui/WaitCursor.h"

namespace kv::jvp2 {

namespace {

std::string AddressText(std::uint16_t address) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", address);
    return text;
}

}  // namespace

MemoryFrameReply ServerMemoryFrameReader::Read(std::uint16_t address) {
    kv::appkit::MemoryBlockReply block = kv::appkit::ReadMemoryBlock(m_server, address);
    // The braces evaluate left to right, so the block is read before its failure text is moved
    // out.
    return {kv::appkit::WholeBlockOf(block), std::move(block.failure)};
}

std::string MemoryListingRows(std::uint16_t start, std::span<const std::uint8_t> bytes) {
    constexpr std::size_t kHalfRow = 8;
    std::string rows;
    char field[8];
    // Testing the end of the row keeps the index inside `bytes`: 128 bytes give 8 rows, 40 bytes
    // give 2 and leave 8 unlisted.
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
    // Kept so that a failed load can be undone whole, including areas it had already appended.
    const std::string before = m_listing;
    for (const MemoryArea& area : kListedMemoryAreas) {
        std::vector<std::uint8_t> buffer;
        // A frame is asked while its address is below the area's end, so the last one reaches
        // past it; only the area's own bytes are listed.
        for (std::uint32_t address = area.start; address < area.end; address += kMemoryFrameBytes) {
            const MemoryFrameReply reply = reader.Read(static_cast<std::uint16_t>(address));
            if (!reply.bytes) {
                // The earlier listing comes back, but `m_complete` stays false, so even that text
                // cannot be saved until another load succeeds.
                m_listing = before;
                m_view.ShowListing(m_listing);
                m_view.ShowMessage(reply.failure);
                return false;
            }
            buffer.insert(buffer.end(), reply.bytes->begin(), reply.bytes->end());
        }
        // Cuts the overshoot of the last frame: an area of 128 bytes takes 6 frames of 24, which
        // is 144 bytes, and the last 16 are dropped.
        buffer.resize(static_cast<std::size_t>(area.end - area.start));
        m_listing += MemoryListingRows(area.start, buffer);
        // The first call replaces the loading text; later ones show the listing growing.
        m_view.ShowListing(m_listing);
    }
    m_complete = true;
    m_view.SetSaveEnabled(true);
    return true;
}

bool Jvp2MemoryListingModel::Save(const kv::appkit::FileChooser& chooser) {
    // Refused without a message, before the user is asked for a file.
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
    // Beside the old file and renamed over it: a failed write leaves the old file whole.
    if (!kv::platform::ReplaceFileContent(*path, m_listing)) {
        m_view.ShowMessage(kMemoryFileFailedText);
        return false;
    }
    return true;
}

}  // namespace kv::jvp2

#pragma once
// Pictures of the diagnostic report: PNG images written as RTF picture groups
// ("{\pict\pngblip\picwN\pichN\picwgoalN\pichgoalN <hex>}"), the one-colour samples that mark the
// curves, and the picture a capture left on the clipboard. Plain values; the clipboard is read on
// the UI thread only.

#include <cstdint>
#include <optional>
#include <string>

namespace kv::appkit {

// A PNG image and its size in pixels.
struct ReportPicture {
    std::string png;
    int width = 0;
    int height = 0;
};

// Twips of one pixel on the 96-dpi screen the pictures were taken on.
inline constexpr int kTwipsPerPixel = 15;

// The RTF picture group of `picture`: its size in pixels and, as the goal size, in twips; the
// PNG bytes in lower-case hex.
std::string PictureGroup(const ReportPicture& picture);

// A `width` x `height` image of one colour (24-bit, uncompressed deflate blocks, so the bytes are
// the same on every machine).
ReportPicture SolidColourPng(int width, int height, std::uint8_t red, std::uint8_t green,
                             std::uint8_t blue);

// The image on the application's clipboard as PNG; nothing when the clipboard holds no image or
// there is no user interface.
std::optional<ReportPicture> ClipboardPicture();

}  // namespace kv::appkit

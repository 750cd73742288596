#pragma once
// Reads the screen that Xvfb keeps in an XWD file (its -fbdir option), so a test can picture
// a program that runs in its own process. Handles the 32-bit, least-significant-byte-first
// layout Xvfb writes for a 24-bit screen; anything else reads as a null image.

#include <QFile>
#include <QImage>
#include <QString>
#include <array>
#include <cstdint>

namespace kv::launcher::test {

inline QImage ReadXwdScreen(const QString& path) {
    constexpr int kHeaderWords = 25;
    constexpr int kColorEntryBytes = 12;
    constexpr std::uint32_t kLsbFirst = 0;
    constexpr std::uint32_t kBitsPerPixel = 32;
    enum Word {
        HeaderSize = 0,
        Width = 4,
        Height = 5,
        ByteOrder = 7,
        BitsPerPixel = 11,
        BytesPerLine = 12,
        ColorCount = 19
    };

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray data = file.readAll();
    if (data.size() < kHeaderWords * 4) {
        return {};
    }
    std::array<std::uint32_t, kHeaderWords> h{};
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
    for (int i = 0; i < kHeaderWords; ++i) {
        h[i] = (std::uint32_t{bytes[4 * i]} << 24) | (std::uint32_t{bytes[4 * i + 1]} << 16) |
               (std::uint32_t{bytes[4 * i + 2]} << 8) | std::uint32_t{bytes[4 * i + 3]};
    }
    const qint64 offset = qint64{h[HeaderSize]} + qint64{h[ColorCount]} * kColorEntryBytes;
    const qint64 width = h[Width];
    const qint64 height = h[Height];
    const qint64 stride = h[BytesPerLine];
    if (h[ByteOrder] != kLsbFirst || h[BitsPerPixel] != kBitsPerPixel || width <= 0 ||
        height <= 0 || stride < width * 4 || offset + stride * height > data.size()) {
        return {};
    }
    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = bytes + offset + stride * y;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            out[x] = qRgb(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
        }
    }
    return image;
}

}  // namespace kv::launcher::test

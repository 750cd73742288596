/*
 * Makes PNG pictures and the RTF group that embeds one. SolidColourPng assembles its PNG by hand:
 * raw pixel rows are wrapped by StoredZlib without compression, and AppendChunk frames each part
 * with its length and checksum. ClipboardPicture leaves the encoding to Qt. PictureGroup turns the
 * bytes of either result into hex digits.
 */
#include "report/ReportPicture.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <array>
#include <cstddef>

#include "kv/hartcmds/support/StringPrintf.h"

namespace kv::appkit {

namespace {

constexpr std::array<std::uint8_t, 8> kPngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint8_t kBitDepth = 8;
constexpr std::uint8_t kColourTypeRgb = 2;
constexpr std::uint8_t kNoFilter = 0;
// zlib header of a deflate stream with a 32 KiB window and no preset dictionary (0x7801 is a
// multiple of 31, as the header check wants).
constexpr std::array<std::uint8_t, 2> kZlibHeader{0x78, 0x01};
constexpr std::size_t kStoredBlockMax = 0xFFFF;
constexpr std::uint8_t kFinalStoredBlock = 0x01;
constexpr std::uint8_t kStoredBlock = 0x00;
constexpr std::uint32_t kPngCrcPolynomial = 0xEDB88320U;
constexpr std::uint32_t kAdlerModulus = 65521U;

// Each entry is the CRC remainder of one byte value after eight shifts, lowest bit first. The
// table is built at compile time, so Crc32 needs one lookup per byte.
constexpr std::array<std::uint32_t, 256> MakePngCrcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < table.size(); ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) {
            c = (c & 1U) != 0 ? kPngCrcPolynomial ^ (c >> 1U) : c >> 1U;
        }
        table[n] = c;
    }
    return table;
}
constexpr auto kPngCrcTable = MakePngCrcTable();

// PNG wants the register to start with all bits set and to be inverted at the end.
std::uint32_t Crc32(std::string_view bytes) {
    std::uint32_t crc = 0xFFFFFFFFU;
    for (const char ch : bytes) {
        crc = kPngCrcTable[(crc ^ static_cast<std::uint8_t>(ch)) & 0xFFU] ^ (crc >> 8U);
    }
    return crc ^ 0xFFFFFFFFU;
}

// The low half is 1 plus the sum of the bytes, the high half the sum of those running values. The
// single byte 97 makes both 98, giving 0x00620062. Reducing at each step keeps the sums from
// overflowing.
std::uint32_t Adler32(std::string_view bytes) {
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (const char ch : bytes) {
        a = (a + static_cast<std::uint8_t>(ch)) % kAdlerModulus;
        b = (b + a) % kAdlerModulus;
    }
    return (b << 16U) | a;
}

// PNG stores its numbers highest byte first: 800 becomes 00 00 03 20.
void AppendBigEndian(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>((value >> static_cast<unsigned>(shift)) & 0xFFU));
    }
}

// Deflate's stored-block lengths go lowest byte first, unlike the numbers of the PNG chunks around
// them.
void AppendLittleEndian16(std::string& out, std::size_t value) {
    out.push_back(static_cast<char>(value & 0xFFU));
    out.push_back(static_cast<char>((value >> 8U) & 0xFFU));
}

// The length counts the data alone, while the checksum covers type and data together; a reader
// rejects the chunk if the two are mixed up.
void AppendChunk(std::string& out, std::string_view type, std::string_view data) {
    AppendBigEndian(out, static_cast<std::uint32_t>(data.size()));
    std::string typed(type);
    typed += data;
    out += typed;
    AppendBigEndian(out, Crc32(typed));
}

// A zlib stream of `raw` in stored (uncompressed) deflate blocks.
std::string StoredZlib(std::string_view raw) {
    std::string out(kZlibHeader.begin(), kZlibHeader.end());
    std::size_t at = 0;
    // The body runs at least once, so empty input still gets the final block a stream must have.
    // 100000 bytes make blocks of 65535 and 34465, and only the second is marked final.
    do {
        const std::size_t length = std::min(kStoredBlockMax, raw.size() - at);
        const bool last = at + length == raw.size();
        out.push_back(static_cast<char>(last ? kFinalStoredBlock : kStoredBlock));
        AppendLittleEndian16(out, length);
        // The length is repeated with its bits inverted, as the format demands; the mask cuts it
        // to 16 bits, so 10 gives 0xFFF5.
        AppendLittleEndian16(out, ~length & kStoredBlockMax);
        out.append(raw.substr(at, length));
        at += length;
    } while (at < raw.size());
    // The checksum is taken over the raw bytes, not over the block headers.
    AppendBigEndian(out, Adler32(raw));
    return out;
}

}  // namespace

std::string PictureGroup(const ReportPicture& picture) {
    static constexpr char kHex[] = "0123456789abcdef";
    // The blank at the end closes the last control word, so the hex digits that follow are not
    // read as part of its number.
    std::string group = kv::hartcmds::StringPrintf(
        "{\\pict\\pngblip\\picw%d\\pich%d\\picwgoal%d\\pichgoal%d ", picture.width, picture.height,
        picture.width * kTwipsPerPixel, picture.height * kTwipsPerPixel);
    // Two digits per byte and the closing brace.
    group.reserve(group.size() + picture.png.size() * 2 + 1);
    for (const char ch : picture.png) {
        const auto byte = static_cast<std::uint8_t>(ch);
        group.push_back(kHex[byte >> 4U]);
        group.push_back(kHex[byte & 0x0FU]);
    }
    group.push_back('}');
    return group;
}

ReportPicture SolidColourPng(int width, int height, std::uint8_t red, std::uint8_t green,
                             std::uint8_t blue) {
    // PNG allows no zero size, and a negative one would turn into a huge unsigned number in the
    // header.
    if (width <= 0 || height <= 0) {
        return {};
    }
    // Every PNG row starts with its filter byte, so a row of 2 pixels takes 1 + 2 x 3 = 7 bytes.
    std::string row(1, static_cast<char>(kNoFilter));
    for (int x = 0; x < width; ++x) {
        row.push_back(static_cast<char>(red));
        row.push_back(static_cast<char>(green));
        row.push_back(static_cast<char>(blue));
    }
    std::string raw;
    for (int y = 0; y < height; ++y) {
        raw += row;
    }
    std::string header;
    AppendBigEndian(header, static_cast<std::uint32_t>(width));
    AppendBigEndian(header, static_cast<std::uint32_t>(height));
    header.push_back(static_cast<char>(kBitDepth));
    header.push_back(static_cast<char>(kColourTypeRgb));
    header.append(3, '\0');  // deflate, adaptive filtering, no interlace

    // The order is fixed by PNG: signature, IHDR first, IEND last.
    ReportPicture picture{std::string(kPngSignature.begin(), kPngSignature.end()), width, height};
    AppendChunk(picture.png, "IHDR", header);
    AppendChunk(picture.png, "IDAT", StoredZlib(raw));
    AppendChunk(picture.png, "IEND", {});
    return picture;
}

std::optional<ReportPicture> ClipboardPicture() {
    // The clipboard needs a GUI application object; the cast gives null both without an
    // application and with a console-only one.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return std::nullopt;
    }
    const QImage image = QGuiApplication::clipboard()->image();
    if (image.isNull()) {
        return std::nullopt;
    }
    QByteArray bytes;
    // The buffer writes into the byte array through a pointer, so the array is declared first and
    // outlives it.
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) {
        return std::nullopt;
    }
    return ReportPicture{bytes.toStdString(), image.width(), image.height()};
}

}  // namespace kv::appkit

#pragma once
// What the trend chart draws through: a few device-context operations in pixel coordinates. The
// Qt back end (QtTrendPainter) paints on a QPainter; tests record the calls. Colours are
// COLORREF values 0x00BBGGRR. Text positions are the top-left corner of the text.

#include <cstdint>
#include <string>

namespace kv::appkit {

struct TrendRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    friend bool operator==(const TrendRect&, const TrendRect&) = default;
};

struct TrendPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const TrendPoint&, const TrendPoint&) = default;
};

constexpr std::uint32_t kTrendBlack = 0x000000;
constexpr std::uint32_t kTrendWhite = 0xFFFFFF;
constexpr std::uint32_t kTrendLightGrey = 0xC0C0C0;

class TrendPainter {
public:
    virtual ~TrendPainter() = default;

    // Fills `rect` (right and bottom excluded) and frames it one pixel wide in `frame`.
    virtual void FillAndFrame(const TrendRect& rect, std::uint32_t fill, std::uint32_t frame) = 0;
    // Pen for the following lines and marker outlines.
    virtual void SetPen(std::uint32_t color, int width) = 0;
    virtual void DrawLine(TrendPoint from, TrendPoint to) = 0;
    // Outline of the square with these corners.
    virtual void DrawMarker(const TrendRect& square) = 0;
    virtual void SetTextColor(std::uint32_t color) = 0;
    virtual void DrawText(int x, int y, const std::string& text) = 0;
    virtual int TextWidth(const std::string& text) const = 0;
    // Font height plus external leading.
    virtual int LineHeight() const = 0;
    // Limits drawing to `rect` (right and bottom edges included) until ClearClip.
    virtual void SetClip(const TrendRect& rect) = 0;
    virtual void ClearClip() = 0;
};

}  // namespace kv::appkit

#pragma once
// The trend chart's painter on a QPainter (a window or an image). UI thread only.

#include "trend/TrendPainter.h"

class QPainter;

namespace kv::appkit {

class QtTrendPainter final : public TrendPainter {
public:
    // Draws on `painter`, which must outlive this object.
    explicit QtTrendPainter(QPainter& painter);

    void FillAndFrame(const TrendRect& rect, std::uint32_t fill, std::uint32_t frame) override;
    void SetPen(std::uint32_t color, int width) override;
    void DrawLine(TrendPoint from, TrendPoint to) override;
    void DrawMarker(const TrendRect& square) override;
    void SetTextColor(std::uint32_t color) override;
    void DrawText(int x, int y, const std::string& text) override;
    int TextWidth(const std::string& text) const override;
    int LineHeight() const override;
    void SetClip(const TrendRect& rect) override;
    void ClearClip() override;

private:
    QPainter& m_painter;
    std::uint32_t m_penColor = 0;
    int m_penWidth = 1;
    std::uint32_t m_textColor = 0;
};

}  // namespace kv::appkit

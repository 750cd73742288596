/*
 * Stands in for a real drawing surface: each drawing call is appended to one list in the order it
 * was made, and tests then filter that list by kind or look up a text's position. The two
 * measuring methods return fixed sizes and leave no record. The list keeps growing until a test
 * clears it, which matters when one painter serves several drawings.
 */
#pragma once
// A trend painter for tests: records every call, measures text as 7 pixels per character and a
// line as 16 pixels.

#include <string>
#include <vector>

#include "trend/TrendPainter.h"

namespace kv::appkit::test {

// The painter fills this by position, so a change in field order has to be carried into its
// methods as well.
struct PaintCall {
    enum class Kind { Fill, Pen, Line, Marker, TextColor, Text, Clip, ClearClip } kind;
    TrendRect rect;  // Fill, Marker, Clip; a Line's ends as left/top and right/bottom
    std::uint32_t color = 0;
    std::uint32_t frame = 0;
    int width = 0;
    std::string text;  // Text
};

class RecordingPainter final : public TrendPainter {
public:
    static constexpr int kCharWidth = 7;
    static constexpr int kLineHeight = 16;

    std::vector<PaintCall> calls;

    void FillAndFrame(const TrendRect& rect, std::uint32_t fill, std::uint32_t frame) override {
        calls.push_back({PaintCall::Kind::Fill, rect, fill, frame, 0, {}});
    }
    void SetPen(std::uint32_t color, int width) override {
        calls.push_back({PaintCall::Kind::Pen, {}, color, 0, width, {}});
    }
    void DrawLine(TrendPoint from, TrendPoint to) override {
        calls.push_back({PaintCall::Kind::Line, {from.x, from.y, to.x, to.y}, 0, 0, 0, {}});
    }
    void DrawMarker(const TrendRect& square) override {
        calls.push_back({PaintCall::Kind::Marker, square, 0, 0, 0, {}});
    }
    void SetTextColor(std::uint32_t color) override {
        calls.push_back({PaintCall::Kind::TextColor, {}, color, 0, 0, {}});
    }
    void DrawText(int x, int y, const std::string& text) override {
        calls.push_back({PaintCall::Kind::Text, {x, y, 0, 0}, 0, 0, 0, text});
    }
    int TextWidth(const std::string& text) const override {
        // Counts bytes, so a character that takes two bytes in UTF-8 measures 14 pixels.
        return static_cast<int>(text.size()) * kCharWidth;
    }
    int LineHeight() const override { return kLineHeight; }
    void SetClip(const TrendRect& rect) override {
        calls.push_back({PaintCall::Kind::Clip, rect, 0, 0, 0, {}});
    }
    void ClearClip() override { calls.push_back({PaintCall::Kind::ClearClip, {}, 0, 0, 0, {}}); }

    // Returns copies in call order, which stay valid after the list is cleared.
    std::vector<PaintCall> Of(PaintCall::Kind kind) const {
        std::vector<PaintCall> out;
        for (const PaintCall& call : calls) {
            if (call.kind == kind) {
                out.push_back(call);
            }
        }
        return out;
    }
    // The position of the text call with exactly this text, or {-1, -1}.
    TrendPoint TextAt(const std::string& text) const {
        // The first match wins when a text was drawn more than once.
        for (const PaintCall& call : calls) {
            if (call.kind == PaintCall::Kind::Text && call.text == text) {
                return {call.rect.left, call.rect.top};
            }
        }
        return {-1, -1};
    }
};

}  // namespace kv::appkit::test

/*
 * Turns appended values into one byte vector that a test can read directly. The integer and float
 * methods pass through BigEndian, arrays and text through the simpler appenders. Begin empties the
 * vector, while the two counters run on, so a test can see how often a frame was begun and
 * finished.
 */
#pragma once
// A frame builder that keeps the command and the data bytes a packer appends, big-endian as on
// the line, so that a test can compare them with hex.

#include <bit>
#include <cstdint>
#include <vector>

#include "line/PackedAscii.h"
#include "tables/FrameBuilder.h"

namespace kv::hartio::test {

class RecordingFrameBuilder final : public FrameBuilder {
public:
    int begun = 0;
    int finished = 0;
    std::uint8_t command = 0;
    std::vector<std::uint8_t> data;

    void Begin(std::uint8_t c) override {
        ++begun;
        command = c;
        data.clear();
    }
    void AddChar(std::uint8_t value) override { data.push_back(value); }
    void AddInt2(std::int16_t value) override { BigEndian(static_cast<std::uint16_t>(value), 2); }
    // Three bytes are kept and the top one is dropped, so -2 becomes FF FF FE.
    void AddInt3(std::int32_t value) override { BigEndian(static_cast<std::uint32_t>(value), 3); }
    void AddInt4(std::int32_t value) override { BigEndian(static_cast<std::uint32_t>(value), 4); }
    void AddFloat(float value) override { BigEndian(std::bit_cast<std::uint32_t>(value), 4); }
    void AddBytes(std::span<const std::uint8_t> bytes) override {
        data.insert(data.end(), bytes.begin(), bytes.end());
    }
    void AddInt2Array(std::span<const std::int16_t> values) override {
        for (std::int16_t value : values) {
            AddInt2(value);
        }
    }
    void AddAscii(std::size_t characters, std::string_view text) override {
        AddBytes(PackAscii(text, characters));
    }
    void Finish() override { ++finished; }

private:
    // Starts with the highest byte wanted: 0x123456 with three bytes is shifted by 16, 8 and 0 and
    // gives 12, 34, 56.
    void BigEndian(std::uint32_t value, int bytes) {
        for (int i = bytes - 1; i >= 0; --i) {
            data.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        }
    }
};

}  // namespace kv::hartio::test

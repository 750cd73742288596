#pragma once
// The bit shifter of the bit maps: hands out the bits of a variable's value most significant
// first, or collects bits into a value, the first bit collected ending as the most significant
// of n. Fields of more than 32 bits give (or drop) zeros above bit 31. One use, one thread.

#include <cstdint>

class CKvVariable;

class CGibletsAndBits {
public:
    // The variable's value as a 32-bit integer, GetNumberOfBits() of it.
    explicit CGibletsAndBits(const CKvVariable& variable);
    // Collects bitCount bits (none for a count below 1).
    explicit CGibletsAndBits(std::int32_t bitCount);
    virtual ~CGibletsAndBits();

    bool HasMoreBits() const { return m_handled < m_total; }
    // The next bit, most significant first.
    std::uint32_t GetNextBit();
    void PutBit(bool bit);
    std::uint32_t GetValue() const { return m_word; }

private:
    static constexpr std::int32_t kWordBits = 32;

    std::int32_t m_handled = 0;
    std::int32_t m_total = 0;
    std::uint32_t m_word = 0;
};

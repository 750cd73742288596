/*
 * Turns a variable's value into single bits, highest first, and packs single bits back into a word
 * in the same order. Construct from a variable to read with GetNextBit, or from a bit count to
 * collect with PutBit.
 */
#include "kv/hartcmds/commands/CGibletsAndBits.h"

#include <algorithm>

#include "kv/hartcmds/variables/CKvVariable.h"

CGibletsAndBits::CGibletsAndBits(const CKvVariable& variable)
    : m_total(
          static_cast<std::int32_t>(std::min<unsigned>(variable.GetNumberOfBits(), 0x7FFFFFFFu))),
      m_word(static_cast<std::uint32_t>(variable)) {
    // The field's top bit becomes bit 31.
    if (m_total <= 0) {
        m_word = 0;
    } else if (m_total < kWordBits) {
        // A 12-bit 0xABC moves up 20 places to 0xABC00000, so GetNextBit can take each bit from
        // bit 31.
        m_word <<= kWordBits - m_total;
    }
}

CGibletsAndBits::CGibletsAndBits(std::int32_t bitCount) : m_total(std::max(bitCount, 0)) {}

CGibletsAndBits::~CGibletsAndBits() = default;

std::uint32_t CGibletsAndBits::GetNextBit() {
    std::uint32_t bit = 0;
    // The bits above a 32-bit value come first, as zeros.
    if (m_total - m_handled <= kWordBits) {
        bit = m_word >> (kWordBits - 1);
        m_word <<= 1;
    }
    ++m_handled;
    return bit;
}

void CGibletsAndBits::PutBit(bool bit) {
    m_word = (m_word << 1) | (bit ? 1u : 0u);
    ++m_handled;
}

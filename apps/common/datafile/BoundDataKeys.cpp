/*
 * Converts between the text values of a data file and the raw bytes of bound parameter slots. The
 * check functions decide whether a text fits its slot, and the read and put functions then convert
 * without checking again, so checks have to run first. Signature records pass through shared slots
 * on their way into the report structure, which overwrites those slots; KeptBoundValues can save
 * slot contents beforehand and restore them afterwards.
 */
#include "datafile/BoundDataKeys.h"

#include <cstdio>

namespace kv::appkit {

namespace {

constexpr int kHartYearBase = 1900;

// Ties the four file keys of one record to the ReportSignatures member that receives it, so a
// single loop can read all the records.
struct SignatureRecordKeys {
    const char* lower;
    const char* upper;
    const char* speed;
    const char* signature;
    SignatureSummary ReportSignatures::*record;
};
// The order matters: each record overwrites the same slots, so the current one comes last and its
// values are what remain there.
constexpr SignatureRecordKeys kSignatureRecordKeys[] = {
    {"LowerSavedSpringRange", "UpperSavedSpringRange", "SavedSpeed", "SavedSignature",
     &ReportSignatures::saved},
    {"LowerBaselineSpringRange", "UpperBaselineSpringRange", "BaselineSpeed", "BaselineSignature",
     &ReportSignatures::baseline},
    {"LowerSpringRange", "UpperSpringRange", "Speed", "Signature", &ReportSignatures::current},
};

// Copies bytes instead of casting the pointer, so the slot needs no alignment. A slot shorter than
// T leaves the remaining bytes zero.
template <class T>
T SlotValue(std::span<const std::uint8_t> slot) {
    T value{};
    std::memcpy(&value, slot.data(), std::min(sizeof(T), slot.size()));
    return value;
}

// Never writes past the slot: a short slot gets only the value's first bytes, and a longer one
// keeps its tail.
template <class T>
void PutSlotValue(std::span<std::uint8_t> slot, T value) {
    std::memcpy(slot.data(), &value, std::min(sizeof(T), slot.size()));
}

// Fixes the point count so that the check has the one-argument form a DataKeyRule takes.
bool SignatureListValue(std::string_view text) {
    return ThreeDigitListValue(text, kSignaturePoints);
}

// The integer types here match the casts in ReadSignatureRecords. Without the check a speed of 300
// would wrap to 44 in its single byte.
constexpr DataKeyRule kSignatureRules[] = {
    {"LowerSavedSpringRange", &IntegerValue<std::int16_t>},
    {"UpperSavedSpringRange", &IntegerValue<std::int16_t>},
    {"SavedSpeed", &IntegerValue<std::uint8_t>},
    {"SavedSignature", &SignatureListValue},
    {"LowerBaselineSpringRange", &IntegerValue<std::int16_t>},
    {"UpperBaselineSpringRange", &IntegerValue<std::int16_t>},
    {"BaselineSpeed", &IntegerValue<std::uint8_t>},
    {"BaselineSignature", &SignatureListValue},
    {"LowerSpringRange", &IntegerValue<std::int16_t>},
    {"UpperSpringRange", &IntegerValue<std::int16_t>},
    {"Speed", &IntegerValue<std::uint8_t>},
    {"Signature", &SignatureListValue},
};

// In tenths this is 65535, the largest unsigned 16-bit value.
constexpr double kLargestTenths = 6553.5;

}  // namespace

// Accepts eight digits as day, month and year, ignoring trailing spaces but not leading ones. The
// year must lie between 1900 and 2155 because it is stored as one byte counted from 1900.
bool HartDateText(std::string_view text) {
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    if (text.size() != 8 || !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    const int day = DataInt(text.substr(0, 2));
    const int month = DataInt(text.substr(2, 2));
    const int year = DataInt(text.substr(4, 4));
    return day <= 31 && month <= 12 && year >= kHartYearBase && year <= kHartYearBase + 255;
}

bool TenthsValue(std::string_view text) {
    const double seconds = DataReal(text);
    return RealNumberValue(text) && seconds >= 0.0 && seconds <= kLargestTenths;
}

bool Low24Value(std::string_view text) {
    return IntegerValueIn(text, 0, 0xFFFFFFFFLL);
}

// The span refers to a constant with static lifetime, so callers may hold on to it.
std::span<const DataKeyRule> SignatureRecordRules() {
    return kSignatureRules;
}

// Stops at the first zero byte, or takes the whole slot when there is none.
std::string BoundFieldText(std::span<const std::uint8_t> slot) {
    const auto end = std::find(slot.begin(), slot.end(), std::uint8_t{0});
    return std::string(slot.begin(), end);
}

void PutBoundFieldText(std::span<std::uint8_t> slot, const std::string& text) {
    // Without this return, size() - 1 below would wrap around for an empty slot.
    if (slot.empty()) {
        return;
    }
    // Clearing first removes the remains of a longer old text and supplies the terminator: an
    // 8-byte slot takes at most 7 characters.
    std::fill(slot.begin(), slot.end(), std::uint8_t{0});
    std::memcpy(slot.data(), text.data(), std::min(text.size(), slot.size() - 1));
}

// Needs at least three bytes. The bytes 14, 12 and 126 give "14122026".
std::string HartDateValue(std::span<const std::uint8_t> date) {
    char text[40];
    std::snprintf(text, sizeof text, "%02d%02d%04d", date[0], date[1], date[2] + kHartYearBase);
    return text;
}

// Expects text that HartDateText accepts, since the year less 1900 is cut to one byte without a
// check here.
void PutHartDateValue(std::span<std::uint8_t> date, const std::string& text) {
    static constexpr int kWidths[] = {2, 2, 4};
    const std::vector<int> numbers = FieldNumbers(text, kWidths);
    date[0] = static_cast<std::uint8_t>(numbers[0]);
    date[1] = static_cast<std::uint8_t>(numbers[1]);
    date[2] = static_cast<std::uint8_t>(numbers[2] - kHartYearBase);
}

// Uses the bound slots as working storage for each record in turn and leaves the last record's
// values in them. A caller that needs the old contents must save them first.
void ReadSignatureRecords(const std::filesystem::path& file, BoundSlotLookup slot,
                          ReportSignatures& records) {
    const std::span<std::uint8_t> lower = slot("LowerSpringRangeScaled");
    const std::span<std::uint8_t> upper = slot("UpperSpringRangeScaled");
    const std::span<std::uint8_t> speed = slot("Speed");
    const std::span<std::uint8_t> scratch = slot("SignatureIn");
    for (const SignatureRecordKeys& keys : kSignatureRecordKeys) {
        PutSlotValue(lower, static_cast<std::int16_t>(DataLong(ReadDataValue(file, keys.lower))));
        PutSlotValue(upper, static_cast<std::int16_t>(DataLong(ReadDataValue(file, keys.upper))));
        PutSlotValue(speed, static_cast<std::uint8_t>(DataLong(ReadDataValue(file, keys.speed))));
        const std::vector<int> bytes =
            ThreeDigitNumbers(ReadDataValue(file, keys.signature), kSignaturePoints);
        // Bounded by both the point count and the slot size, so a short scratch slot is not
        // overrun.
        for (std::size_t i = 0; i < kSignaturePoints && i < scratch.size(); ++i) {
            scratch[i] = static_cast<std::uint8_t>(bytes[i]);
        }
        // The record is filled from the slots rather than from the parsed numbers, so it holds
        // exactly what the slots could store.
        SignatureSummary& record = records.*keys.record;
        std::copy_n(scratch.begin(), std::min(kSignaturePoints, scratch.size()),
                    record.signature.begin());
        record.lowerSpringRange = SlotValue<std::int16_t>(lower);
        record.upperSpringRange = SlotValue<std::int16_t>(upper);
        record.speed = SlotValue<std::uint8_t>(speed);
    }
}

// Copies the bytes rather than keeping the spans, so later writes to the slots do not alter what
// was saved.
KeptBoundValues::KeptBoundValues(std::span<const std::string_view> names, BoundSlotLookup slot)
    : m_names(names), m_slot(slot) {
    for (const std::string_view name : m_names) {
        const std::span<std::uint8_t> bytes = m_slot(name);
        m_bytes.emplace_back(bytes.begin(), bytes.end());
    }
}

// Looks each slot up again by name, relying on m_bytes having the same order as m_names. Each slot
// must still be at least as long as when it was saved. The saved bytes are kept, so this can be
// repeated.
void KeptBoundValues::PutBack() const {
    for (std::size_t i = 0; i < m_bytes.size(); ++i) {
        std::ranges::copy(m_bytes[i], m_slot(m_names[i]).begin());
    }
}

}  // namespace kv::appkit

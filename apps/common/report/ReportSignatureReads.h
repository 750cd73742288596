#pragma once
// The device report's three signature records read as the table-driven positioners keep them:
// the curve selectors 2 (baseline), 1 (saved) and 0 (current) in that order, each record taking
// the bound "SignatureIn", its scaled spring range and "Speed" after the device answered. A curve
// the device did not answer keeps its record: the signature variables then still hold the curve
// read before it, which would pass for this one. The take of one record serves the Diagnostics
// pages as well. UI thread only.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <string_view>

#include "report/BoundDeviceReport.h"

namespace kv::appkit {

// `record` takes the bound "SignatureIn", the scaled spring range and "Speed" as the last
// signature read left them; `bytes` gives a bound variable's bytes.
inline void TakeBoundSignature(
    SignatureSummary& record,
    const std::function<std::span<std::uint8_t>(std::string_view name)>& bytes) {
    const auto copy = [&bytes](std::string_view name, auto& value) {
        const std::span<std::uint8_t> source = bytes(name);
        std::memcpy(&value, source.data(), std::min(source.size(), sizeof value));
    };
    const std::span<std::uint8_t> signature = bytes("SignatureIn");
    std::copy_n(signature.begin(), std::min(signature.size(), record.signature.size()),
                record.signature.begin());
    copy("LowerSpringRangeScaled", record.lowerSpringRange);
    copy("UpperSpringRangeScaled", record.upperSpringRange);
    copy("Speed", record.speed);
}

// `read(curve)` selects the curve, sends the signature read and tells whether the device
// answered; `bytes` gives a bound variable's bytes.
inline void ReadReportSignatures(
    ReportSignatures& records, const std::function<bool(std::uint8_t curve)>& read,
    const std::function<std::span<std::uint8_t>(std::string_view name)>& bytes) {
    struct CurveRecord {
        std::uint8_t curve;
        SignatureSummary ReportSignatures::*record;
    };
    static constexpr std::array kCurveRecords = {
        CurveRecord{2, &ReportSignatures::baseline},
        CurveRecord{1, &ReportSignatures::saved},
        CurveRecord{0, &ReportSignatures::current},
    };
    for (const CurveRecord& entry : kCurveRecords) {
        if (read(entry.curve)) {
            TakeBoundSignature(records.*entry.record, bytes);
        }
    }
}

}  // namespace kv::appkit

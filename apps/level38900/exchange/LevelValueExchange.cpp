/*
 * Runs page and dialog bindings through the shared DDX_HartValue and keeps one precision-notice
 * switch per owner. The switches are static, outside the exchange objects, so two exchanges with
 * the same owner share one.
 */
#include "exchange/LevelValueExchange.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "startup/LevelStartup.h"

namespace kv::level38900 {

namespace {

// Counts on FiltersTuning being the last owner; an owner added after it must be named here, or its
// switch would lie outside the array.
constexpr std::size_t kOwnerCount = static_cast<std::size_t>(ExchangeOwner::FiltersTuning) + 1;

// The switches live for the run, so a dialog opened again keeps its owner's choice.
std::array<std::int32_t, kOwnerCount>& NoticeSwitches() {
    static std::array<std::int32_t, kOwnerCount> switches{};
    return switches;
}

std::int32_t& NoticeSwitch(ExchangeOwner owner) {
    return NoticeSwitches()[static_cast<std::size_t>(owner)];
}

}  // namespace

std::optional<double> ParseEntryNumber(const std::string& text) {
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtod sets errno on a range error but never clears it, so an old ERANGE would refuse a good
    // number.
    errno = 0;
    const double value = std::strtod(begin, &end);
    while (end != nullptr && *end == ' ') {
        ++end;
    }
    // "12.5  " passes as 12.5 and "12.5x" is refused. "1e999" fails by ERANGE; "inf" parses
    // without an error, so isfinite must refuse it.
    if (end == begin || *end != '\0' || errno == ERANGE || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::int32_t PrecisionNoticeSwitch(ExchangeOwner owner) {
    return NoticeSwitch(owner);
}

void ResetPrecisionNoticeSwitches() {
    NoticeSwitches().fill(0);
}

bool LevelValueExchange::Exchange(kv::appkit::ExchangeDirection direction,
                                  const LevelValueBinding& binding) {
    kv::appkit::HartExchangeContext context;
    context.write = store;
    context.validateOnly = rangeCheck;
    context.polledOnly = polledOnly;
    context.dontShowPrecision = NoticeSwitch(m_owner);
    context.caption = kLevelTitle;
    const int result = kv::appkit::DDX_HartValue(
        context, direction, false, binding.control, binding.name,
        static_cast<kv::appkit::HartValueKind>(binding.kind), binding.variable);
    // Copied back even after a failure, so a tick made during this exchange counts for the next.
    NoticeSwitch(m_owner) = context.dontShowPrecision;
    return result != 0;
}

bool LevelValueExchange::Exchange(kv::appkit::ExchangeDirection direction,
                                  std::span<const LevelValueBinding> bindings) {
    for (const LevelValueBinding& binding : bindings) {
        // Bindings before the failing one have already been exchanged and are not undone.
        if (!Exchange(direction, binding)) {
            return false;
        }
    }
    return true;
}

}  // namespace kv::level38900

#pragma once
// The one place where an exception stops on its way out of a Qt event handler. Qt ends the
// program when an exception leaves a slot, timer handler or event override, so each of them runs
// its body through RunGuarded (or connects a Guarded functor): the exception is logged, shown to
// the user through the platform notifier, and the program keeps running. UI thread only.

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace kv::ui {

// Reports the exception being handled (call only inside a catch block). Never throws.
void ReportCurrentException(std::string_view where) noexcept;

// The text people read for the exception being handled (call only inside a catch block): a
// failed server call's description with its code, else the exception's own message.
std::string CurrentExceptionText();

// Runs `body`; returns false when it threw (the exception has then been reported).
template <class F>
bool RunGuarded(std::string_view where, F&& body) noexcept {
    try {
        std::forward<F>(body)();
        return true;
    } catch (...) {
        ReportCurrentException(where);
        return false;
    }
}

// Wraps a slot body for connect(). The body takes either all of the signal's arguments or none.
template <class F>
auto Guarded(std::string where, F body) {
    return [where = std::move(where), body = std::move(body)](auto&&... args) mutable {
        RunGuarded(where, [&] {
            if constexpr (std::is_invocable_v<F&, decltype(args)...>) {
                body(std::forward<decltype(args)>(args)...);
            } else {
                body();
            }
        });
    };
}

}  // namespace kv::ui

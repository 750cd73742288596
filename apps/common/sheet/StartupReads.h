#pragma once
// The look of a device window while its first page's start-up reads run on the UI thread (the
// first of them also waits out the modem's settle time): a busy cursor, and a progress text in
// the main sheet's status row, so that the empty fields read as "being read", not as "nothing
// there". The normal look returns when the reads end, fail or throw. UI thread only.

#include <functional>

class QWidget;

namespace kv::appkit {

inline constexpr auto kStartupReadsText = "Connecting to the device and reading it...";

// Runs `reads` with that look on the window of `page` (a busy cursor alone when the page is
// in no main sheet).
void RunStartupReads(QWidget* page, const std::function<void()>& reads);

}  // namespace kv::appkit

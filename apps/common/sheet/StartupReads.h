#pragma once
// The look of a device window while its first page's start-up reads run on the UI thread (the
// first of them, or the start-up's device connection before them, also waits out the modem's
// settle time): a busy cursor, and a progress text in
// the main sheet's status row, so that the empty fields read as "being read", not as "nothing
// there". The normal look returns when the reads end, fail or throw. UI thread only.

#include <functional>

class QWidget;

namespace kv::appkit {

inline constexpr auto kStartupReadsText = "Connecting to the device and reading it...";

// Runs `reads` with that look on the window of `page` (a busy cursor alone when the page is
// in no main sheet).
void RunStartupReads(QWidget* page, const std::function<void()>& reads);

// The device connection a program's start-up leaves to its window (set before the sheet runs,
// cleared after): the next RunStartupReads shows the window if it does not show yet, runs the
// connection once with that look, and skips its reads when the connection returns false (it
// has told the user and asked the window to close). An empty function leaves none.
void SetStartupConnection(std::function<bool()> connect);

}  // namespace kv::appkit

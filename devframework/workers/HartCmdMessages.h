#pragma once
// Message numbers that are values in their own right: a window learns with WM_HARTCMD_DONE that
// a pass of its command worker has finished.

constexpr int kWmUser = 0x0400;
constexpr int WM_HARTCMD_DONE = kWmUser + 5;

#pragma once
// The pauses of a card run. A card run holds the window thread (the worker
// waits at the station for the card), so a pause lets the windows paint and
// nothing else. Pauses are scaled by the card library's `ReaderTimePercent`
// setting (DWORD 1-100 under Software\Quorvane\Marvessa, default 100), the
// one knob that speeds up every reader wait for tests and demonstrations.

#include <functional>

// Pauses the card run for milliseconds (before scaling).
void CardRunPause(int milliseconds);

// Replaces the pause (tests); an empty function restores the real one.
void SetCardRunPause(std::function<void(int milliseconds)> pause);

// The library's setting as the card run reads it, 1-100; a missing or
// out-of-range value gives 100.
int CardRunTimePercent();

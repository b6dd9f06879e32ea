#pragma once
// The waits of a card run, shared by the check-in station and the card
// programming tool. A card run holds the window thread (the worker waits at
// the station for the card), so while it waits the windows paint and nothing
// else runs. Pauses are scaled by the card library's `ReaderTimePercent`
// setting (ReaderTimePercent() in election/util/BuildSettings.h), the one
// knob that speeds up every reader wait for tests and demonstrations; a value
// outside 1-100 ends the run with that setting's error.

#include <cstdint>
#include <functional>

class CCardWaitDlg;
class QWidget;

// Pauses the card run for milliseconds (before scaling).
void CardRunPause(int milliseconds);

// Replaces the pause (tests); an empty function restores the real one.
void SetCardRunPause(std::function<void(int milliseconds)> pause);

// Waits for a card in the reader: one load (10 tries), then 40 status polls
// a quarter second apart. True as soon as a card is in.
bool WaitForCardInserted(std::int32_t* slot);

// Waits until the card is out of the reader, letting the windows paint.
void WaitForCardRemoved(std::int32_t* slot);

// Waits for a card that may be written, telling the worker in the box what to
// do: "No card inserted" offers Retry; a card that cannot be read is
// "Programming card failed."; a card whose Type is neither blank nor a
// voter's (low four bits 0 or 1) is erased only when the worker says so, else
// it comes out and the wait starts again. True with the card in the reader;
// false when the worker cancelled or the card could not be read. Message
// boxes carry the program's caption; parent is the test-mode dialogs' parent.
bool WaitForWritableCard(CCardWaitDlg& box, std::int32_t* slot, std::int32_t code, const char* caption,
                         QWidget* parent);

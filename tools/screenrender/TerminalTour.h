#pragma once
// The voting terminal's screens, as a polling place sees them on one sample
// election: castwell's application and frame with the real screens, the
// election loaded by the administrator from a medium holding the sample's
// download (Build Election), and a card reader the tour puts cards into.
//
// The tour: the closed terminal; the administrator's PIN dialog and screen
// (pre-election, also in supervisor mode); the polls open (also while a card
// is read); for each language the voter can choose, one voter who marks the
// ballot (language screen, party screen and confirmation in an open primary,
// instructions, each ballot page, a write-in, the record dialog with and
// without its cancel button, the exit screen) and one who casts nothing and
// has the ballot cancelled (record dialog, exit screen); the administrator
// screen counting and with counting ended (each also in supervisor mode);
// the error screen and its details.

#include <filesystem>

#include "Election.h"

class CScreenCapture;

namespace screenrender {

void TourTerminal(const electiongen::Election& election, const std::filesystem::path& buildFolder,
                  const std::filesystem::path& work, CScreenCapture& capture);

}  // namespace screenrender

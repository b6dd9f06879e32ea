#pragma once
// The check-in station's screens on one sample election: its main dialog
// with the election opened from a medium holding the sample's station
// download, the voter information dialog, the card-wait box while a card is
// awaited and the message after a card that cannot be read, the dialog that
// loads a terminal's results (one is left on the medium), and the viewers of
// the audit log, the ballots and the challenged voters.

#include <filesystem>

#include "Election.h"

class CScreenCapture;

namespace screenrender {

void TourStation(const electiongen::Election& election, const std::filesystem::path& buildFolder,
                 const std::filesystem::path& work, CScreenCapture& capture);

}  // namespace screenrender

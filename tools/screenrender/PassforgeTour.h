#pragma once
// The card programming tool's screens on one sample election: its main
// dialog started on the card data file the host exports for the sample, the
// card entry dialog (manual entry, a precinct being typed) and the setup
// dialog.

#include <filesystem>

#include "Election.h"

class CScreenCapture;

namespace screenrender {

void TourPassforge(const electiongen::Election& election, const std::filesystem::path& work,
                   CScreenCapture& capture);

}  // namespace screenrender

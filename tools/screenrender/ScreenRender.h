#pragma once
// Pictures every screen and dialog of the three programs on a sample
// election at the kiosk size of 1024 x 768, the way the programs show them:
// castwell (TerminalTour.h), rollwright (StationTour.h) and passforge
// (PassforgeTour.h), each on its own settings, folders and medium made from
// the sample's description. Each picture is written into
// "<output>/<sample>/" as a PNG with a JSON list of the text drawn on it
// (ScreenCapture.h). The screen must be the kiosk's: main.cpp starts the
// offscreen platform at that size.

#include <string>
#include <vector>

namespace screenrender {

struct Options {
    std::string buildFolder;   // holds system/ (the terminal's templates), system/checkin/ and castwell/hand.bmp
    std::string outputFolder;
    std::string description;   // the sample's JSON description
};

// The files written. Throws std::runtime_error when a screen cannot be reached.
std::vector<std::string> RenderSample(const Options& options);

}  // namespace screenrender

#pragma once
// Takes the pictures of a screen tour: every window on the (1024 x 768)
// screen painted into a text-recording device, the top-most last, and
// written as "<program>-<screen>[-<language>].png" with a JSON file of the
// same name listing each line of text drawn: its text, ink and line
// rectangles (left, top, right, bottom in screen pixels), the box of its ink
// no window covers where a window over it covers some ("uncovered"), size
// as drawn in points, whether it was squeezed or clipped, the widget that
// painted it (class and control id) and the display element that drew it
// (kind, box, and the kinds of the elements around it).

#include <filesystem>
#include <string>
#include <vector>

struct ScreenName {
    std::string program;   // "castwell", "rollwright", "passforge"
    std::string screen;    // "instructions", "ballot-p2", ...
    std::string language;  // the language's code, or "" for a screen in no language
    bool voter = false;    // a voter's screen (else an official's or a poll worker's)
};

class CScreenCapture {
public:
    CScreenCapture(std::filesystem::path folder, std::string sample);

    // Pictures the screen as it stands now.
    void Take(const ScreenName& name);

    // The files written so far.
    const std::vector<std::string>& Written() const { return m_written; }

private:
    std::filesystem::path m_folder;
    std::string m_sample;
    std::vector<std::string> m_written;
};

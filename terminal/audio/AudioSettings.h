#pragma once
// The terminal's sound settings.

#include <string>

// "AudioDevice" (string, product key): the ALSA PCM device the audio ballot
// plays on; missing or empty: "default".
std::string AudioDeviceName();

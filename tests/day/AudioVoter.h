#pragma once
// A voter at the audio ballot's keypad: each prompt is heard to its end
// (the recording device's clips are ended one after the other), then the
// next key is pressed; after the last key the ballot is cast and the dialog
// closes itself.

#include <string>

class CAudiraDlg;
class CRecordingWaveDevice;

namespace day {

void VoteByKeypad(CAudiraDlg& dialog, CRecordingWaveDevice& speaker, const std::string& keys);

}  // namespace day

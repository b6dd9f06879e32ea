#pragma once

// Maps the face names that election data and dialog templates use onto the
// metric-compatible Liberation faces installed on the machine. Call once after
// the QApplication exists.
void InstallFontSubstitutions();

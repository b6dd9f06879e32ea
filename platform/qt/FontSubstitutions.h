#pragma once

// Makes the programs' own font configuration the one Qt draws with: only the
// fonts of the Debian packages the Makefile installs (Liberation, and DejaVu
// Sans for "Symbol" and for glyphs Liberation lacks), every face the election
// data and the dialog templates name mapped onto one of them, any other face
// onto Liberation Sans, and the same rendering settings on every machine. The
// machine's fontconfig files, font folders and fallback rules take no part.
//
// Call once at the start of main(), before the QApplication is created: Qt
// reads the font configuration when it first needs a font.
void InstallFontSubstitutions();

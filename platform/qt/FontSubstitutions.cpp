#include "platform/qt/FontSubstitutions.h"

#include <fontconfig/fontconfig.h>

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

namespace {

// A fontconfig configuration of its own, read in place of the machine's
// (/etc/fonts and ~/.config/fontconfig are never read). Each face gets its
// font with a strong binding, and every request then ends in the same list of
// all the configured families, so the choice of a face, of the face for an
// unknown name and of the face for a glyph the chosen one lacks never falls
// to fontconfig's ordering by the locale's language.
constexpr char kFontConfiguration[] = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <!-- fonts-liberation: metric twins of Arial, Arial Narrow, Times New Roman
       and Courier New. fonts-dejavu-core: DejaVu Sans, which carries the
       Greek letters and mathematical signs of the Symbol charset. Only these
       files: another package may add files to the same folders. -->
  <dir>/usr/share/fonts/truetype/liberation</dir>
  <dir>/usr/share/fonts/truetype/dejavu</dir>
  <selectfont>
    <acceptfont>
      <glob>/usr/share/fonts/truetype/liberation/Liberation*.ttf</glob>
      <glob>/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf</glob>
      <glob>/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf</glob>
    </acceptfont>
    <rejectfont>
      <glob>*</glob>
    </rejectfont>
  </selectfont>
  <!-- Where fontconfig keeps what it learnt from the folders (the system's
       own cache when it is writable, else the user's). -->
  <cachedir>/var/cache/fontconfig</cachedir>
  <cachedir prefix="xdg">fontconfig</cachedir>
  <!-- Never look at the folders again: fontconfig would then bring its
       configuration up to date by loading the machine's. -->
  <config><rescan><int>0</int></rescan></config>

  <!-- The faces the election data and the dialog templates name. -->
  <alias binding="strong"><family>Arial</family><prefer><family>Liberation Sans</family></prefer></alias>
  <alias binding="strong"><family>MS Sans Serif</family><prefer><family>Liberation Sans</family></prefer></alias>
  <alias binding="strong"><family>Arial Narrow</family><prefer><family>Liberation Sans Narrow</family></prefer></alias>
  <alias binding="strong"><family>Times New Roman</family><prefer><family>Liberation Serif</family></prefer></alias>
  <alias binding="strong"><family>Courier New</family><prefer><family>Liberation Mono</family></prefer></alias>
  <alias binding="strong"><family>Symbol</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <!-- The generic names Qt asks for when a font names no face of its own. -->
  <alias binding="strong"><family>Sans Serif</family><prefer><family>Liberation Sans</family></prefer></alias>
  <alias binding="strong"><family>sans-serif</family><prefer><family>Liberation Sans</family></prefer></alias>
  <alias binding="strong"><family>Serif</family><prefer><family>Liberation Serif</family></prefer></alias>
  <alias binding="strong"><family>Monospace</family><prefer><family>Liberation Mono</family></prefer></alias>

  <!-- After the face asked for: any other face falls back to Liberation Sans,
       a missing glyph to DejaVu Sans, then to the rest in a fixed order. -->
  <match target="pattern">
    <edit name="family" mode="append_last" binding="strong">
      <string>Liberation Sans</string>
      <string>DejaVu Sans</string>
      <string>Liberation Serif</string>
      <string>Liberation Mono</string>
      <string>Liberation Sans Narrow</string>
    </edit>
  </match>

  <!-- The same rendering whatever the desktop or the user has chosen:
       grey-scale anti-aliasing with slight hinting. -->
  <match target="font">
    <edit name="antialias" mode="assign"><bool>true</bool></edit>
    <edit name="hinting" mode="assign"><bool>true</bool></edit>
    <edit name="hintstyle" mode="assign"><const>hintslight</const></edit>
    <edit name="autohint" mode="assign"><bool>false</bool></edit>
    <edit name="rgba" mode="assign"><const>none</const></edit>
    <edit name="lcdfilter" mode="assign"><const>lcddefault</const></edit>
  </match>
</fontconfig>
)";

[[noreturn]] void Fail(const char* why) {
    std::fprintf(stderr, "font configuration: %s\n", why);
    std::abort();
}

}  // namespace

void InstallFontSubstitutions() {
    // Once Qt has read fontconfig's default configuration, the machine's
    // fonts are in its font database for good.
    if (QCoreApplication::instance())
        Fail("installed after the application object was created");
    FcConfig* config = FcConfigCreate();
    if (!config)
        Fail("out of memory");
    // FONTCONFIG_SYSROOT would move the font folders.
    FcConfigSetSysRoot(config, nullptr);
    if (!FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kFontConfiguration), FcTrue))
        Fail("the configuration does not read");
    if (!FcConfigSetCurrent(config))
        Fail("the fonts cannot be loaded");
    // fontconfig holds its own reference to the current configuration.
    FcConfigDestroy(config);
}

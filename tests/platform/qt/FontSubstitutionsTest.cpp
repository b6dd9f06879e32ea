// The programs' own font configuration: every face the election data and the
// dialogs name resolves to one font of a package the Makefile installs, and
// nothing else on the machine takes part, not even for a missing glyph.

#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>

#include <QFontInfo>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <set>
#include <string>

#include "platform/qt/DisplayDevice.h"

namespace {

TEST(FontSubstitutionsTest, OnlyTheInstalledPackagesFontsAreVisible) {
    const std::string liberation = "/usr/share/fonts/truetype/liberation/";
    const std::string dejavu = "/usr/share/fonts/truetype/dejavu/";
    std::set<std::string> expected;
    for (const char* family : {"Sans", "SansNarrow", "Serif", "Mono"})
        for (const char* style : {"Regular", "Bold", "Italic", "BoldItalic"})
            expected.insert(liberation + "Liberation" + family + "-" + style + ".ttf");
    for (const char* file : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"})
        expected.insert(dejavu + file);

    FcPattern* all = FcPatternCreate();
    FcObjectSet* fileOnly = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, all, fileOnly);
    std::set<std::string> visible;
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch)
            visible.insert(reinterpret_cast<const char*>(file));
    }
    if (fonts)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(fileOnly);
    FcPatternDestroy(all);
    EXPECT_EQ(visible, expected);
}

TEST(FontSubstitutionsTest, EveryFaceResolvesToItsFont) {
    struct Case {
        const char* face;
        bool bold;
        const char* family;
        const char* style;
    };
    const Case cases[] = {
        {"Arial", false, "Liberation Sans", "Regular"},
        {"Arial", true, "Liberation Sans", "Bold"},
        {"MS Sans Serif", false, "Liberation Sans", "Regular"},
        {"Arial Narrow", false, "Liberation Sans Narrow", "Regular"},
        {"Times New Roman", true, "Liberation Serif", "Bold"},
        {"Courier New", false, "Liberation Mono", "Regular"},
        {"Symbol", false, "DejaVu Sans", "Book"},
        {"Symbol", true, "DejaVu Sans", "Bold"},
        // The generic names a font without a face of its own ends up with.
        {"Sans Serif", false, "Liberation Sans", "Regular"},
        {"serif", false, "Liberation Serif", "Regular"},
        {"monospace", false, "Liberation Mono", "Regular"},
        // A face nobody maps falls back to the sans-serif face, as a face
        // missing from the face table falls back to "Arial".
        {"Tahoma", false, "Liberation Sans", "Regular"},
        {"Wingdings", true, "Liberation Sans", "Bold"},
    };
    for (const Case& c : cases) {
        QFont font(QString::fromLatin1(c.face), 12);
        font.setBold(c.bold);
        const QFontInfo resolved(font);
        EXPECT_EQ(resolved.family().toStdString(), c.family) << c.face << (c.bold ? " bold" : "");
        EXPECT_EQ(resolved.styleName().toStdString(), c.style) << c.face << (c.bold ? " bold" : "");
    }
    // A font that names no face at all (the face table's empty name).
    EXPECT_EQ(QFontInfo(QFont()).family().toStdString(), "Liberation Sans");
}

// The families that draw some of the text.
std::set<std::string> FamiliesDrawing(const char* face, const QString& text) {
    CDisplayDevice display;
    QTextLayout layout(text, QFont(QString::fromLatin1(face), 12), display.PaintDevice());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    std::set<std::string> families;
    for (const QGlyphRun& run : layout.glyphRuns())
        families.insert(run.rawFont().familyName().toStdString());
    return families;
}

TEST(FontSubstitutionsTest, GlyphsAFaceLacksComeFromTheConfiguredFallback) {
    // Liberation has the Greek letters but not the mathematical signs of the
    // Symbol charset ("for all", "circled plus"); DejaVu Sans has both.
    EXPECT_EQ(FamiliesDrawing("Arial", QString::fromUtf8("A\u2200")),
              (std::set<std::string>{"Liberation Sans", "DejaVu Sans"}));
    EXPECT_EQ(FamiliesDrawing("Times New Roman", QString::fromUtf8("\u03b1\u2295")),
              (std::set<std::string>{"Liberation Serif", "DejaVu Sans"}));
    EXPECT_EQ(FamiliesDrawing("Symbol", QString::fromUtf8("\u03b1\u2264\u2135")),
              (std::set<std::string>{"DejaVu Sans"}));
}

}  // namespace

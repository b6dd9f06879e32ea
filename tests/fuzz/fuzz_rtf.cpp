// Fuzz target for the RTF reader: any bytes are read into a document, laid
// out, written back and read again without a crash, a sanitizer report or
// unbounded work.

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QTextDocument>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/qt/DisplayDevice.h"
#include "platform/qt/FontSubstitutions.h"
#include "platform/qt/RtfReader.h"
#include "platform/qt/RtfWriter.h"

// The font database stays loaded for the whole run (the application object is
// never torn down), so what fontconfig holds at exit is not a leak of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QGuiApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "fuzz_rtf";
        static char* argv[] = {name, nullptr};
        InstallFontSubstitutions();
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
    static CDisplayDevice display;

    const std::string_view input(reinterpret_cast<const char*>(data), size);
    QTextDocument doc;
    CRtfReader().Read(input, doc);
    doc.documentLayout()->setPaintDevice(display.PaintDevice());
    doc.setTextWidth(300);
    (void)doc.size();

    const std::string written = CRtfWriter::Write(doc);
    QTextDocument again;
    if (!CRtfReader().Read(written, again))
        std::abort();  // the writer always writes RTF
    return 0;
}

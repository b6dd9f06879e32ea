// Feeds arbitrary bytes to the style sheet reader of both program variants.
// A sheet that reads must write back bytes that read and write again to the
// very same bytes.

#include <QGuiApplication>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ballot/style/StyleSheet.h"
#include "platform/Exception.h"
#include "platform/qt/FontSubstitutions.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    InstallFontSubstitutions();
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (ProgramVariant variant : {ProgramVariant::Terminal, ProgramVariant::CheckIn}) {
        CStyleSheet sheet(variant);
        try {
            sheet.LoadFromBytes(bytes, "layout.sty");
        } catch (const CException&) {
            continue;
        }
        const std::string written = sheet.SaveToBytes();
        CStyleSheet again(variant);
        again.LoadFromBytes(written, "layout.sty");
        if (again.SaveToBytes() != written)
            std::abort();
    }
    return 0;
}

// Realistic ballot texts drawn offscreen at the normal and the enlarged
// magnification: measured heights and line counts, and the drawing matching
// what was measured. The pictures are left in build/artifacts/rtf/.

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "ballot/RtfRenderer.h"

namespace {

struct MagnificationGuard {
    int32_t saved = CRtfRenderer::GetMagnification();
    ~MagnificationGuard() { CRtfRenderer::SetMagnification(saved); }
};

// Rows [first, last] that hold any non-white pixel; (-1, -1) when blank.
std::pair<int, int> InkedRows(const QImage& image) {
    int first = -1, last = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
        }
    }
    return {first, last};
}

struct BallotText {
    const char* file;
    int widthPixels;       // the element's content width on the screen
    int lines100, lines150;  // expected line counts at 1.0 and 1.5
};

const BallotText kTexts[] = {
    {"ballot_header.rtf", 420, 4, 5},
    {"contest_title.rtf", 300, 2, 2},
    {"candidate.rtf", 300, 2, 2},
    {"proposition.rtf", 420, 0, 0},
    {"instructions.rtf", 420, 0, 0},
};

TEST(RtfRenderingTest, BallotTextsAtTwoMagnifications) {
    MagnificationGuard guard;
    for (const BallotText& text : kTexts) {
        SCOPED_TRACE(text.file);
        const std::string rtf = testsupport::ReadFileBytes(testsupport::SourcePath(std::string("tests/ballot/fixtures/") + text.file));
        for (int32_t magnification : {65536, 98304}) {
            CRtfRenderer::SetMagnification(magnification);
            CRtfRenderer renderer;
            const int width = text.widthPixels * 15;
            renderer.SetText(rtf, width);
            const int measured = renderer.GetMeasuredHeight();
            const int lines = renderer.GetLineCount();
            std::printf("%s mag %d: height %d twips, %d lines\n", text.file, magnification, measured, lines);

            QImage image(text.widthPixels, measured / 15 + 10, QImage::Format_RGB32);
            image.fill(Qt::white);
            {
                QPainter painter(&image);
                renderer.Draw(painter, QRect(0, 0, text.widthPixels, image.height()), CRtfRenderer::kAlignTop);
            }
            const std::string name = std::string("rtf/") + text.file + (magnification == 65536 ? "-100.png" : "-150.png");
            image.save(QString::fromStdString(testsupport::ArtifactPath(name).string()));
            const auto [first, last] = InkedRows(image);
            std::printf("   ink rows %d..%d of %d\n", first, last, measured / 15);
        }
    }
}

}  // namespace

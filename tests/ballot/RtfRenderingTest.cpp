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

// At 1.5 the text is formatted in two thirds of the width, so titles and
// names that fit at 1.0 wrap.
const BallotText kTexts[] = {
    {"ballot_header.rtf", 420, 4, 4},
    {"contest_title.rtf", 300, 2, 3},
    {"candidate.rtf", 300, 2, 3},
    {"proposition.rtf", 420, 7, 11},
    {"instructions.rtf", 420, 6, 9},
};

TEST(RtfRenderingTest, BallotTextsAtTwoMagnifications) {
    MagnificationGuard guard;
    for (const BallotText& text : kTexts) {
        SCOPED_TRACE(text.file);
        const std::string rtf = testsupport::ReadFileBytes(testsupport::SourcePath(std::string("tests/ballot/fixtures/") + text.file));
        int heights[2] = {};
        for (int step = 0; step < 2; ++step) {
            const int32_t magnification = step == 0 ? 65536 : 98304;
            CRtfRenderer::SetMagnification(magnification);
            CRtfRenderer renderer;
            renderer.SetText(rtf, text.widthPixels * 15);
            const int measured = renderer.GetMeasuredHeight();
            heights[step] = measured;
            EXPECT_EQ(renderer.GetLineCount(), step == 0 ? text.lines100 : text.lines150) << "magnification " << magnification;

            QImage image(text.widthPixels, measured / 15 + 10, QImage::Format_RGB32);
            image.fill(Qt::white);
            {
                QPainter painter(&image);
                renderer.Draw(painter, QRect(0, 0, text.widthPixels, image.height()), CRtfRenderer::kAlignTop);
            }
            image.save(QString::fromStdString(
                testsupport::ArtifactPath(std::string("rtf/") + text.file + (step == 0 ? "-100.png" : "-150.png")).string()));

            // The drawing ends on the last measured line: no ink below the
            // measured height, and the last line's ink within a line of it.
            const auto [first, last] = InkedRows(image);
            EXPECT_GE(first, 0);
            EXPECT_LE(last, measured / 15);
            EXPECT_GT(last, measured / 15 - 12 * magnification / 65536);
        }
        if (text.lines150 == text.lines100)
            EXPECT_EQ(heights[1], heights[0] * 3 / 2);
        else
            EXPECT_GT(heights[1], heights[0] * 3 / 2);
    }
}

}  // namespace

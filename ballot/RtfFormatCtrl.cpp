/*
 * Measures and draws a text through a separate layout of the control's document. StreamIn fills
 * the document, FormatRange clones it, lays the clone out at the given width and walks its lines
 * to find the height, the line tops and the text's edges, and RenderRange paints that same clone.
 * The calls must come in this order, and the clone lives until ReleaseRange. Callers work in
 * twips, the layout in pixels, at 15 twips each.
 */
#include "ballot/RtfFormatCtrl.h"

#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <cmath>

#include "platform/qt/DisplayDevice.h"
#include "platform/qt/RtfPicture.h"
#include "platform/qt/RtfReader.h"

namespace {
constexpr qreal kTwipsPerPixel = 15.0;
}

CRtfFormatCtrl::CRtfFormatCtrl(QWidget* parent) : CRichTextCtrl(parent) {}

CRtfFormatCtrl::~CRtfFormatCtrl() = default;

void CRtfFormatCtrl::StreamIn(std::string_view contents, int format) {
    // The kept layout belongs to the old contents; RenderRange draws nothing until FormatRange
    // runs again.
    ReleaseRange();
    QTextDocument* doc = document();
    if (format == SF_RTF) {
        // RTF brings its own paragraph defaults: tab stops every \deftab.
        QTextOption option = doc->defaultTextOption();
        // The 360-twip stops would otherwise stay in force. The plain text branch puts them back
        // through ApplyDefaultFormats, so one control can take both formats in turn.
        option.setTabs({});
        option.setTabStopDistance(720 / kTwipsPerPixel);
        doc->setDefaultTextOption(option);
        RtfReadOptions options;
        options.defaultFace = QStringLiteral("Arial Narrow");
        CRtfReader(options).Read(contents, *doc);
    } else {
        ApplyDefaultFormats();
        CRtfReader::ReadText(contents, *doc, DefaultCharFormat());
    }
}

int CRtfFormatCtrl::FormatRange(CDisplayDevice& display, int widthTwips, int pageHeightTwips) {
    ReleaseRange();
    // Reset before the width check, so a refused width reports no lines and no text.
    m_lineCount = 0;
    m_lineTops.clear();
    m_textLeft = m_textRight = 0;
    if (widthTwips <= 0)
        return 0;
    // Working on a clone leaves the control's own document with its width, margin and paint
    // device.
    m_layout.reset(document()->clone());
    CRtfPictureHandler::Install(*m_layout);
    m_layout->documentLayout()->setPaintDevice(display.PaintDevice());
    // Without this Qt's default margin would shift the text and add to the measured positions.
    m_layout->setDocumentMargin(0);
    m_layout->setTextWidth(widthTwips / kTwipsPerPixel);

    // Even an empty document holds one paragraph separator, hence 1 and not 0.
    const bool empty = m_layout->characterCount() <= 1;
    qreal bottom = 0;
    bool pageFull = false;
    QRectF textSpan;
    for (QTextBlock block = m_layout->begin(); block.isValid() && !pageFull; block = block.next()) {
        const QTextLayout* layout = block.layout();
        if (!layout)
            continue;
        const qreal top = layout->position().y();
        const int lines = layout->lineCount();
        for (int i = 0; i < lines && !pageFull; ++i) {
            const QTextLine line = layout->lineAt(i);
            qreal lineBottom = top + line.y() + line.height();
            // Space after a paragraph counts towards the height and can push its last line off the
            // page.
            if (i == lines - 1)
                lineBottom += block.blockFormat().bottomMargin();
            // The small amount taken off keeps rounding noise from adding a twip: 300.0000000015
            // gives 300, not 301. The first line that does not fit ends both loops.
            if (std::ceil(lineBottom * kTwipsPerPixel - 1e-6) > pageHeightTwips) {
                pageFull = true;
            } else {
                bottom = lineBottom;
                ++m_lineCount;
                m_lineTops.push_back(static_cast<int>(std::floor((top + line.y()) * kTwipsPerPixel + 1e-6)));
                // Where the alignment put the line's text: it aligns the
                // advance (the natural width may reach a pixel further), and
                // a justified line fills the line. An empty line (a closing
                // empty paragraph) holds no text.
                const QRectF natural = line.naturalTextRect().translated(layout->position());
                const qreal width = natural.width() >= line.width() ? line.width() : line.horizontalAdvance();
                const QRectF text(natural.left(), natural.top(), width, natural.height());
                if (text.width() > 0)
                    textSpan = textSpan.isNull() ? text : textSpan.united(text);
            }
        }
    }
    // An empty document measures 0, even if its one empty line was counted above.
    if (empty)
        return 0;
    if (!textSpan.isNull()) {
        m_textLeft = static_cast<int>(std::lround(textSpan.left() * kTwipsPerPixel));
        m_textRight = static_cast<int>(std::lround(textSpan.right() * kTwipsPerPixel));
    }
    return static_cast<int>(std::ceil(bottom * kTwipsPerPixel - 1e-6));
}

void CRtfFormatCtrl::RenderRange(QPainter& painter, int widthTwips, int heightTwips) {
    if (!m_layout || widthTwips <= 0 || heightTwips <= 0)
        return;
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = QRectF(0, 0, widthTwips / kTwipsPerPixel, heightTwips / kTwipsPerPixel);
    // Text without a colour of its own is drawn black, whatever the widget's palette.
    context.palette.setColor(QPalette::Text, Qt::black);
    painter.save();
    painter.setBackgroundMode(Qt::TransparentMode);
    // Within whatever clip the drawing is played back under (a piece of a
    // text shown over columns), as a metafile's clip combines with the
    // clip of the device it plays on.
    painter.setClipRect(context.clip, Qt::IntersectClip);
    m_layout->documentLayout()->draw(&painter, context);
    painter.restore();
}

void CRtfFormatCtrl::ReleaseRange() {
    // Line count, tops and text edges stay readable; CRtfRenderer::GetLineCount reads the count
    // after the layout is gone.
    m_layout.reset();
}

void CRtfFormatCtrl::RequestResize() {
    // In pixels, as is the recorded height.
    constexpr int kFormatWidth = 72;
    std::unique_ptr<QTextDocument> doc(document()->clone());
    CRtfPictureHandler::Install(*doc);
    doc->setDocumentMargin(0);
    doc->setTextWidth(kFormatWidth);
    m_requestedWidth = kFormatWidth;
    m_requestedHeight = static_cast<int>(std::ceil(doc->size().height()));
}

void CRtfFormatCtrl::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        RequestResize();
        event->accept();
        return;
    }
    CRichTextCtrl::mousePressEvent(event);
}

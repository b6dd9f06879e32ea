#include "platform/qt/RtfPicture.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QTextDocument>

namespace {

// Twips to layout units: the layout's own paint device decides the resolution
// (the measuring display is 96 per inch), 96 when it has none.
qreal TwipsToLayoutUnits(QTextDocument* doc, int twips) {
    int dpi = 96;
    if (doc && doc->documentLayout() && doc->documentLayout()->paintDevice())
        dpi = doc->documentLayout()->paintDevice()->logicalDpiY();
    return twips * static_cast<qreal>(dpi) / 1440.0;
}

}  // namespace

void CRtfPictureHandler::Install(QTextDocument& doc) {
    // One handler serves every document; it keeps no per-document state.
    static CRtfPictureHandler* handler = new CRtfPictureHandler;
    doc.documentLayout()->registerHandler(RtfFormat::kPictureObject, handler);
}

QSizeF CRtfPictureHandler::intrinsicSize(QTextDocument* doc, int, const QTextFormat& format) {
    const int w = format.intProperty(RtfFormat::kPictureWidth);
    const int h = format.intProperty(RtfFormat::kPictureHeight);
    return QSizeF(TwipsToLayoutUnits(doc, w), TwipsToLayoutUnits(doc, h));
}

void CRtfPictureHandler::drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int,
                                    const QTextFormat& format) {
    const QVariant image = format.property(RtfFormat::kPictureImage);
    if (!image.isValid())
        return;
    const QImage picture = image.value<QImage>();
    if (!picture.isNull())
        painter->drawImage(rect, picture);
}

#pragma once
// Pictures inside rich text. The reader puts each picture (and each embedded
// object, which is never started: it shows its result picture or an empty box)
// into the document as one object character whose format carries the stated
// size in twips, the decoded image when there is one, and the picture group as
// read, so the writer can give it back. The handler lays the object out at its
// stated size and draws the image stretched into it; a picture that could not
// be decoded takes its room and draws nothing.

#include <QObject>
#include <QTextFormat>
#include <QTextObjectInterface>

class QTextDocument;

namespace RtfFormat {

// Object type of a picture character.
constexpr int kPictureObject = QTextFormat::UserObject + 1;

// Properties on character formats the reader sets and the writer reads.
enum Property : int {
    kPictureWidth = QTextFormat::UserProperty + 1,  // int, twips
    kPictureHeight,                                   // int, twips
    kPictureImage,                                    // QImage; absent when not decoded
    kPictureSource,                                   // QByteArray: the group to write back
    kSymbolCharset,                                   // bool: the run's font is a Symbol-charset font
    kRaise,                                           // int, half-points (\up positive, \dn negative)
};

}  // namespace RtfFormat

class CRtfPictureHandler : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    // Lays out and draws the picture characters of doc. Every document that may
    // hold pictures (the reader's, and each clone made for measuring) needs it.
    static void Install(QTextDocument& doc);

    QSizeF intrinsicSize(QTextDocument* doc, int posInDocument, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int posInDocument,
                    const QTextFormat& format) override;
};

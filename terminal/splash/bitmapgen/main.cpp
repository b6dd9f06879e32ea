// Makes the programs' pictures at build time:
//   bitmapgen splash-source <file.cpp>   the splash bitmap as a C++ byte array
//   bitmapgen splash <file.bmp>          the same bitmap as a file
//   bitmapgen hand <file.bmp>            the terminal's "insert your card" hand
// Pictures are drawn with Qt on the offscreen platform and kept to the 16
// colours of the standard palette.

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/qt/FontSubstitutions.h"

namespace {

// The 16 colours of the standard VGA palette.
QList<QRgb> Vga16() {
    return {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
            qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
            qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
            qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
}

QImage ToSixteenColours(const QImage& image) {
    return image.convertToFormat(QImage::Format_Indexed8, Vga16(), Qt::ThresholdDither | Qt::AvoidDither);
}

QImage SplashPicture() {
    QImage image(520, 316, QImage::Format_RGB32);
    image.fill(QColor(0, 0, 128));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    // A white card with a silver frame, a chip and the product's name.
    p.setPen(QPen(QColor(192, 192, 192), 4));
    p.drawRect(8, 8, 503, 299);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255));
    p.drawRect(40, 60, 200, 130);
    p.setBrush(QColor(255, 255, 0));
    p.drawRect(62, 100, 46, 36);
    p.setPen(QPen(QColor(128, 128, 0), 2));
    p.drawLine(62, 118, 108, 118);
    p.drawLine(85, 100, 85, 136);
    p.setPen(QPen(QColor(0, 0, 128), 3));
    for (int y = 150; y <= 170; y += 10)
        p.drawLine(62, y, 210, y);
    // A tick in a box: the ballot marked.
    p.setPen(QPen(QColor(255, 255, 255), 5));
    p.setBrush(Qt::NoBrush);
    p.drawRect(150, 90, 60, 50);
    p.setPen(QPen(QColor(0, 255, 0), 7));
    p.drawLine(160, 112, 176, 130);
    p.drawLine(176, 130, 204, 80);

    QFont title(QStringLiteral("Liberation Sans"));
    title.setPixelSize(54);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(255, 255, 255));
    p.drawText(QRect(250, 60, 260, 70), Qt::AlignCenter, QStringLiteral("Marvessa"));
    QFont subtitle(QStringLiteral("Liberation Sans"));
    subtitle.setPixelSize(22);
    p.setFont(subtitle);
    p.setPen(QColor(0, 255, 255));
    p.drawText(QRect(250, 130, 260, 60), Qt::AlignCenter | Qt::TextWordWrap,
               QStringLiteral("Polling-place election system"));
    QFont small(QStringLiteral("Liberation Sans"));
    small.setPixelSize(16);
    p.setFont(small);
    p.setPen(QColor(192, 192, 192));
    p.drawText(QRect(20, 230, 480, 60), Qt::AlignCenter, QStringLiteral("Starting, please wait..."));
    p.end();
    return ToSixteenColours(image);
}

QImage HandPicture() {
    // A hand pointing down towards the card slot, 48 x 48 on white.
    QImage image(48, 48, QImage::Format_RGB32);
    image.fill(QColor(255, 255, 255));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor(0, 0, 0), 2));
    p.setBrush(QColor(255, 255, 0));
    QPainterPath hand;
    hand.addRoundedRect(12, 2, 24, 22, 4, 4);  // the back of the hand
    hand.addRoundedRect(20, 20, 8, 24, 3, 3);  // the pointing finger
    p.drawPath(hand.simplified());
    p.setPen(QPen(QColor(128, 128, 0), 1));
    for (int x = 18; x <= 30; x += 6)
        p.drawLine(x, 14, x, 22);
    p.end();
    return ToSixteenColours(image);
}

QByteArray BmpBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "BMP"))
        return {};
    return bytes;
}

bool WriteFile(const char* path, const QByteArray& bytes) {
    QFile file(QString::fromLocal8Bit(path));
    return !bytes.isEmpty() && file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size() && file.flush();
}

QByteArray CppSource(const QByteArray& bmp) {
    QByteArray out = "// Made by bitmapgen; do not edit.\n#include \"terminal/splash/SplashPicture.h\"\n\n"
                     "const unsigned char kSplashPicture[] = {";
    for (int i = 0; i < bmp.size(); ++i) {
        out += (i % 16 == 0) ? "\n    " : " ";
        out += QByteArray::number(static_cast<unsigned char>(bmp[i])) + ",";
    }
    out += "\n};\nconst std::size_t kSplashPictureSize = sizeof(kSplashPicture);\n";
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bitmapgen splash-source|splash|hand <output>\n");
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    InstallFontSubstitutions();
    QGuiApplication app(argc, argv);
    const char* kind = argv[1];
    QByteArray bytes;
    if (std::strcmp(kind, "splash-source") == 0)
        bytes = CppSource(BmpBytes(SplashPicture()));
    else if (std::strcmp(kind, "splash") == 0)
        bytes = BmpBytes(SplashPicture());
    else if (std::strcmp(kind, "hand") == 0)
        bytes = BmpBytes(HandPicture());
    else {
        std::fprintf(stderr, "bitmapgen: unknown picture %s\n", kind);
        return 2;
    }
    if (!WriteFile(argv[2], bytes)) {
        std::fprintf(stderr, "bitmapgen: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

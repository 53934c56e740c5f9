// Build step: draws pictures of the program's resources at the sizes the
// windows ask for at start-up, as raw premultiplied ARGB32 pixels, so the
// program shows them without parsing SVG.
//   rasterise_icons OUTPUT_DIR NUMBER:FILE.svg:SIDE[,SIDE...] ...
// A SIDE of "png" writes the picture as PNG at its own size and twice it;
// "ico" writes it as a Windows icon file, NAME.ico, for the program file.
#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QSvgRenderer>
#include <cstdio>

#include "forms/ResourceIcons.h"

namespace {

// For a program built without Qt Svg: the picture at its own size as
// NAME.png, and at twice that size as NAME@2x.png.
bool writePng(const QString& out, const QString& svgPath) {
  const QString name = QFileInfo(svgPath).completeBaseName();
  const QSize own = QSvgRenderer(svgPath).defaultSize();
  for (const int scale : {1, 2}) {
    const QImage img = ResourceIconEngine::rasterise(svgPath, own * scale);
    const QString file = out + QLatin1Char('/') + name + (scale == 2 ? QStringLiteral("@2x.png") : QStringLiteral(".png"));
    if (img.isNull() || !img.save(file, "PNG")) {
      std::fprintf(stderr, "rasterise_icons: cannot write %s\n", qPrintable(file));
      return false;
    }
  }
  return true;
}

// The sides Windows asks a program's icon for: Explorer's lists and
// tiles, the Start menu, the taskbar, at 100% to 200% scaling.
constexpr int kIcoSides[] = {16, 20, 24, 32, 40, 48, 64, 96, 128, 256};

// An icon file of PNG images (as Windows reads them since Vista), one per side.
bool writeIco(const QString& out, const QString& svgPath) {
  QList<QByteArray> images;
  for (const int side : kIcoSides) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    const QImage img = ResourceIconEngine::rasterise(svgPath, QSize(side, side));
    if (img.size() != QSize(side, side) || !img.convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG"))
      return false;
    images << png;
  }
  QFile f(out + QLatin1Char('/') + QFileInfo(svgPath).completeBaseName() + QStringLiteral(".ico"));
  if (!f.open(QIODevice::WriteOnly)) return false;
  QDataStream s(&f);
  s.setByteOrder(QDataStream::LittleEndian);
  // The directory: reserved, type 1 (icon), the count; then one entry each.
  s << quint16(0) << quint16(1) << quint16(images.size());
  quint32 offset = 6 + 16 * quint32(images.size());
  for (qsizetype i = 0; i < images.size(); ++i) {
    const int side = kIcoSides[i];
    // A side of 256 is written as 0; no palette; one plane of 32 bits.
    s << quint8(side & 0xff) << quint8(side & 0xff) << quint8(0) << quint8(0) << quint16(1) << quint16(32)
      << quint32(images[i].size()) << offset;
    offset += quint32(images[i].size());
  }
  for (const QByteArray& png : images) s.writeRawData(png.constData(), int(png.size()));
  return s.status() == QDataStream::Ok && f.flush();
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: rasterise_icons OUTPUT_DIR NUMBER:FILE.svg:SIDE[,SIDE...] ...\n");
    return 2;
  }
  const QString out = QString::fromLocal8Bit(argv[1]);
  for (int i = 2; i < argc; ++i) {
    const QStringList parts = QString::fromLocal8Bit(argv[i]).split(QLatin1Char(':'));
    if (parts.size() != 3) return 2;
    const int number = parts[0].toInt();
    for (const QString& s : parts[2].split(QLatin1Char(','))) {
      if (s == QLatin1String("png")) {
        if (!writePng(out, parts[1])) return 1;
        continue;
      }
      if (s == QLatin1String("ico")) {
        if (!writeIco(out, parts[1])) {
          std::fprintf(stderr, "rasterise_icons: cannot write the icon of %s\n", qPrintable(parts[1]));
          return 1;
        }
        continue;
      }
      const int side = s.toInt();
      const QImage img = ResourceIconEngine::rasterise(parts[1], QSize(side, side));
      // Only square pictures are kept: the program looks these up by side.
      if (img.isNull() || img.size() != QSize(side, side)) {
        std::fprintf(stderr, "rasterise_icons: %s does not fill %d x %d\n", qPrintable(parts[1]), side, side);
        return 1;
      }
      QFile f(out + rasterisedPath(number, side).mid(QStringLiteral(":/icons").size()));
      if (!f.open(QIODevice::WriteOnly) ||
          f.write(reinterpret_cast<const char*>(img.constBits()), img.sizeInBytes()) != img.sizeInBytes()) {
        std::fprintf(stderr, "rasterise_icons: cannot write %s\n", qPrintable(f.fileName()));
        return 1;
      }
    }
  }
  return 0;
}

/*
 * Serves one numbered picture as an icon, from pixels stored in the resources where that size was
 * prepared and through rasterise otherwise. A request goes from paint or actualSize to pixmap,
 * which looks in QPixmapCache and then turns to normalPixmap; the application's style derives the
 * other modes from the normal picture. Cache entries are keyed by number and not by path, so one
 * number must stand for one svgPath throughout the program.
 */
#include "forms/ResourceIcons.h"

#include <QApplication>
#include <QImageReader>
#include <QPainter>
#include <QPixmapCache>
#include <QResource>
#include <QStyle>
#include <QStyleOption>

QString rasterisedPath(int number, int side) {
  // Number 7 at side 16 gives ":/icons/07-16.argb"; the build step names its files through the
  // same function.
  return QStringLiteral(":/icons/%1-%2.argb").arg(number, 2, 10, QLatin1Char('0')).arg(side);
}

ResourceIconEngine::ResourceIconEngine(int number, const QString& svgPath) : number_(number), svgPath_(svgPath) {}

#ifdef RUBRICA_NO_SVG
QImage ResourceIconEngine::rasterise(const QString& svgPath, const QSize& size) {
  QImage img(svgPath);
  if (img.isNull()) return QImage();
  QSize actual = img.size();
  actual.scale(size, Qt::KeepAspectRatio);
  if (actual.isEmpty()) return QImage();
  // For enlarging, the double-size copy loses less: a 32-pixel picture asked for at 48 is scaled
  // down from 64. chopped(4) takes off ".png".
  if (actual.width() > img.width()) {
    const QImage twice(svgPath.chopped(4) + QStringLiteral("@2x.png"));
    if (!twice.isNull()) img = twice;
  }
  if (img.size() != actual) img = img.scaled(actual, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
#else
QImage ResourceIconEngine::rasterise(const QString& svgPath, const QSize& size) {
  // As the SVG icon engine draws: the picture's own proportions fitted into
  // the size, on a transparent premultiplied image. Drawn by Qt's SVG image
  // plug-in, which loads the SVG library on first use: the pictures shown at
  // start-up come rasterised, so the program starts without it.
  QImageReader reader(svgPath, "svg");
  QSize actual = reader.size();
  if (!actual.isValid()) return QImage();
  // A 48 x 24 picture asked for at 32 x 32 comes out 32 x 16, so the result can be smaller than
  // the size given.
  actual.scale(size, Qt::KeepAspectRatio);
  if (actual.isEmpty()) return QImage();
  reader.setScaledSize(actual);
  const QImage img = reader.read();
  return img.isNull() ? img : img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
#endif

QPixmap ResourceIconEngine::normalPixmap(const QSize& size) const {
  if (size.width() == size.height()) {
    const QResource raster(rasterisedPath(number_, size.width()));
    if (raster.isValid()) {
      const QByteArray bytes = raster.uncompressedData();
      const int side = size.width();
      // The raw data carries no header, so its length is what gets checked: side 16 needs 1024
      // bytes. Any other length falls through to rasterise.
      if (bytes.size() == qsizetype(side) * side * 4) {
        const QImage img(reinterpret_cast<const uchar*>(bytes.constData()), side, side, side * 4,
                         QImage::Format_ARGB32_Premultiplied);
        // img only points into bytes, which dies with this block, so the pixels are copied first.
        return QPixmap::fromImage(img.copy());
      }
    }
  }
  return QPixmap::fromImage(rasterise(svgPath_, size));
}

QPixmap ResourceIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) {
  const QString cacheKey =
      QStringLiteral("$rubrica_icon_%1_%2x%3_%4").arg(number_).arg(size.width()).arg(size.height()).arg(int(mode));
  QPixmap pm;
  if (QPixmapCache::find(cacheKey, &pm)) return pm;
  pm = normalPixmap(size);
  if (pm.isNull()) return pm;
  // Disabled, active and selected pictures come from the style, as for any icon.
  if (mode != QIcon::Normal && qobject_cast<QApplication*>(QCoreApplication::instance())) {
    QStyleOption opt(0);
    opt.palette = QGuiApplication::palette();
    const QPixmap generated = QApplication::style()->generatedIconPixmap(mode, pm, &opt);
    if (!generated.isNull()) pm = generated;
  }
  QPixmapCache::insert(cacheKey, pm);
  return pm;
}

QSize ResourceIconEngine::actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) {
  const QPixmap pm = pixmap(size, mode, state);
  return pm.isNull() ? QSize() : pm.size();
}

void ResourceIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) {
  QSize pixmapSize = rect.size();
  // The size is turned into device pixels: 16 x 16 at ratio 2 fetches 32 x 32 for the same
  // rectangle.
  if (painter->device()) pixmapSize *= painter->device()->devicePixelRatio();
  painter->drawPixmap(rect, pixmap(pixmapSize, mode, state));
}

QString ResourceIconEngine::key() const { return QStringLiteral("rubrica-resource"); }

QIconEngine* ResourceIconEngine::clone() const { return new ResourceIconEngine(number_, svgPath_); }

#include "forms/FormHelpers.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <array>

#include "forms/Drawing.h"
#include "forms/ResourceIcons.h"
#include "model/Ansi.h"
#include "model/KeyFilters.h"
#include "model/ProgramState.h"
#include "platform/Platform.h"

void place(QWidget* w, int left, int top, int width, int height) {
  w->setGeometry(px(left), px(top), px(width), px(height));
}

void place(QWidget* w, const Place& p) { place(w, p.left, p.top, p.width, p.height); }

void SelezionaTesto(QLineEdit* box) { box->setSelection(0, static_cast<int>(box->text().size())); }

void FiltroMaiuscole(std::int16_t& KeyAscii) { KeyAscii = keyfilter::upperCase(KeyAscii); }

void FiltroNumerico(std::int16_t& KeyAscii, Platform& platform) {
  if (!keyfilter::digitPasses(KeyAscii)) {
    KeyAscii = 0;
    platform.beep();
  }
}

void CentraForm(QWidget* window) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect s = screen->geometry();
  const QSize size = window->frameGeometry().size().isEmpty() ? window->size() : window->frameGeometry().size();
  // Centred on the whole screen, then wholly inside what the desktop leaves free.
  placeOnScreen(window, QPoint(s.x() + (s.width() - size.width()) / 2, s.y() + (s.height() - size.height()) / 2));
}

BusyPointer::BusyPointer(QWidget* w) : w_(w) {
  if (w_) w_->setCursor(Qt::WaitCursor);
}

BusyPointer::~BusyPointer() {
  if (w_) w_->unsetCursor();
}

void CaricaCursore(ProgramState& state) { state.CursoreMano = true; }

void ImpostaCursore(QWidget* control, const ProgramState& state) {
  if (state.CursoreMano) control->setCursor(Qt::PointingHandCursor);
}

bool EsisteFile(Platform& platform, const std::string& path) { return platform.files().exists(path); }

namespace {

// On Windows the outlines are drawn as designed, without hinting: the
// widths are then those of the same font on Linux, where the windows are
// laid out, and Wine's hinted drawing of Liberation Sans at 8 points loses
// its thinnest strokes (the capital I).
void drawUnhintedOnWindows(QFont& f) {
#ifdef Q_OS_WIN
  f.setHintingPreference(QFont::PreferNoHinting);
#else
  Q_UNUSED(f);
#endif
}

QStringList sansFamilies() {
#ifdef Q_OS_WIN
  // Windows' "MS Sans Serif" is a bitmap font, which Qt takes at its
  // 10-point size, too wide for the captions: its scalable successor, which
  // Windows puts in its place for dialogs, then Arial and its metric twin
  // Liberation Sans (the Linux font, as Wine offers it).
  return {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
          QStringLiteral("Tahoma")};
#else
  return {QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans"),
          QStringLiteral("sans-serif")};
#endif
}

#ifndef Q_OS_WIN
// The first family of the list that the font database holds, the one Qt
// would choose: a missing first family sends Qt through a sorted search of
// every font before it tries the next one, and a font of several families has
// its fallbacks for missing characters sorted out when it is loaded instead of
// when one is missing. With none of them there, the list stays whole.
QStringList installedFirst(const QStringList& families) {
  if (!qGuiApp) return families;
  const QStringList known = QFontDatabase::families();
  for (const QString& family : families) {
    const QString foundry = family + QStringLiteral(" [");
    for (const QString& name : known)
      if (name.compare(family, Qt::CaseInsensitive) == 0 || name.startsWith(foundry, Qt::CaseInsensitive))
        return {family};
  }
  return families;
}
#endif

QStringList monoFamilies() {
  return {QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono"),
          QStringLiteral("monospace")};
}

// Each list is looked up once, when the first font is made.
const QStringList& families(bool mono) {
#ifdef Q_OS_WIN
  static const QStringList sans = sansFamilies(), fixed = monoFamilies();
#else
  static const QStringList sans = installedFirst(sansFamilies()), fixed = installedFirst(monoFamilies());
#endif
  return mono ? fixed : sans;
}

}  // namespace

QFont fontCourier(double points) {
  QFont f;
  f.setFamilies(families(true));
  f.setStyleHint(QFont::Monospace);
  f.setFixedPitch(true);
  f.setPointSizeF(points);
  drawUnhintedOnWindows(f);
  return f;
}

QFont fontSans(double points, bool bold, bool italic) {
  QFont f;
  f.setFamilies(families(false));
  f.setStyleHint(QFont::SansSerif);
  drawUnhintedOnWindows(f);
  f.setPointSizeF(points);
  f.setBold(bold);
  f.setItalic(italic);
  return f;
}

void setBackground(QWidget* w, const QColor& c) {
  QPalette p = w->palette();
  p.setColor(QPalette::Window, c);
  p.setColor(QPalette::Base, c);
  w->setPalette(p);
  w->setAutoFillBackground(true);
}

void setForeground(QWidget* w, const QColor& c) {
  QPalette p = w->palette();
  p.setColor(QPalette::WindowText, c);
  p.setColor(QPalette::Text, c);
  w->setPalette(p);
}

namespace {

QString resourcePath(int number) {
  // The folder is listed once, in name order, and each picture found by its
  // number in that list: a wildcard per picture compiled a pattern each time.
  static const QStringList pictures =
      QDir(QStringLiteral(":/resources")).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
  const QString prefix = QStringLiteral("%1-").arg(number, 2, 10, QLatin1Char('0'));
  for (const QString& name : pictures)
    if (name.startsWith(prefix) && name.endsWith(QLatin1String(kPictureSuffix + 1), Qt::CaseInsensitive) &&
        !name.contains(QLatin1Char('@')))
      return QStringLiteral(":/resources/") + name;
  return QString();
}

}  // namespace

#ifdef RUBRICA_NO_SVG
QPixmap resourcePixmap(int number, QSize size) {
  const QString path = resourcePath(number);
  const QImage picture(path);
  if (picture.isNull()) return QPixmap();
  if (size.isEmpty()) size = picture.size();
  const qreal dpr = qApp ? qApp->devicePixelRatio() : 1.0;
  // Stretched over the size asked for, as the drawing of the SVG is.
  QImage img = ResourceIconEngine::rasterise(path, size * dpr);
  if (img.size() != size * dpr) img = img.scaled(size * dpr, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  QPixmap pm = QPixmap::fromImage(img);
  pm.setDevicePixelRatio(dpr);
  return pm;
}
#else
QPixmap resourcePixmap(int number, QSize size) {
  // Qt's SVG image plug-in draws it (the SVG library loads on first use),
  // stretched over the size asked for.
  QImageReader reader(resourcePath(number), "svg");
  const QSize own = reader.size();
  if (!own.isValid()) return QPixmap();
  if (size.isEmpty()) size = own;
  const qreal dpr = qApp ? qApp->devicePixelRatio() : 1.0;
  reader.setScaledSize(size * dpr);
  const QImage img = reader.read();
  if (img.isNull()) return QPixmap();
  QPixmap pm = QPixmap::fromImage(img);
  pm.setDevicePixelRatio(dpr);
  return pm;
}
#endif

QIcon resourceIcon(int number) {
  // Every window asks again for the same few pictures: find each file once.
  static QHash<int, QIcon> cache;
  const auto it = cache.constFind(number);
  if (it != cache.constEnd()) return *it;
  const QString path = resourcePath(number);
  const QIcon icon = path.isEmpty() ? QIcon() : QIcon(new ResourceIconEngine(number, path));
  cache.insert(number, icon);
  return icon;
}

QString fromAnsi(std::string_view bytes) {
  // Every 1252 byte is one character of the Basic Multilingual Plane: a
  // table look-up per byte, fast enough for lists of thousands of lines.
  static const std::array<char16_t, 256> tabella = [] {
    std::array<char16_t, 256> a{};
    for (int b = 0; b < 256; ++b)
      a[static_cast<std::size_t>(b)] = static_cast<char16_t>(ansi::toUnicode(static_cast<std::uint8_t>(b)));
    return a;
  }();
  QString s(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
  QChar* out = s.data();
  for (const char c : bytes) *out++ = QChar(tabella[static_cast<unsigned char>(c)]);
  return s;
}

std::string toAnsi(const QString& text) {
  std::string out;
  out.reserve(static_cast<std::size_t>(text.size()));
  for (const char32_t c : text.toUcs4()) {
    const auto b = ansi::fromUnicode(c);
    out += b ? static_cast<char>(*b) : '?';
  }
  return out;
}

QProgressBar* makeProgressBar(QWidget* parent) {
  auto* bar = new QProgressBar(parent);
  bar->setObjectName(QStringLiteral("hProgresso"));
  bar->setTextVisible(false);
  if (QStyle* classico = QStyleFactory::create(QStringLiteral("Windows"))) {
    classico->setParent(bar);
    bar->setStyle(classico);
  }
  return bar;
}

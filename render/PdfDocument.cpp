/*
 * Builds a PDF file in one growing buffer: each page's text and ruled lines as a compressed
 * stream, then the fonts and the structure that ties them together. The caller adds rules and
 * glyphs in any order, closes each page with endPage, and calls finish once at the end, which
 * moves the buffer out. Pages refer to the page tree and the resources before these are written,
 * so their object numbers are reserved at the start and offsets_ notes where each object begins.
 * Fonts come last, when every glyph shown is known.
 */
#include "render/PdfDocument.h"

#include <QDateTime>
#include <algorithm>
#include <QHash>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "render/PdfFont.h"

// One typeface for all its sizes, built from the raw font that first brought it in. The key must
// be formed just as in faceOf, or the face would never be found again.
struct PdfDocument::Face {
  explicit Face(const QRawFont& raw) : font(raw), key(raw.familyName() + QLatin1Char('/') + raw.styleName()) {}
  PdfFont font;
  QString key;
};

namespace {

void appendInt(std::string& s, long long v) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  s.append(buf, static_cast<std::size_t>(r.ptr - buf));
}

// Up to four decimals, no trailing zeros: "0.06", "125", "-3.5".
void appendNumber(std::string& s, double v) {
  const long long whole = std::llround(v);
  // Values this close to a whole are written without decimals. It also keeps the trimming below
  // from stopping at the point: 0.06 becomes 0.0600 and then 0.06, but 125 would end as "125."
  // there.
  if (std::abs(v - static_cast<double>(whole)) < 5e-5) return appendInt(s, whole);
  char buf[40];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 4);
  char* end = r.ptr;
  while (end[-1] == '0') --end;
  s.append(buf, static_cast<std::size_t>(end - buf));
}

QByteArray number(double v) {
  std::string s;
  appendNumber(s, v);
  return QByteArray::fromStdString(s);
}

long long nearest(double v) { return static_cast<long long>(v < 0 ? v - 0.5 : v + 0.5); }

// Exactly four digits for the low 16 bits, the two bytes per glyph that the Identity-H encoding
// reads: glyph 36 gives 0024.
char* putHex(char* p, quint32 g) {
  static const char digits[] = "0123456789ABCDEF";
  p[0] = digits[(g >> 12) & 0xF];
  p[1] = digits[(g >> 8) & 0xF];
  p[2] = digits[(g >> 4) & 0xF];
  p[3] = digits[g & 0xF];
  return p + 4;
}

// N counts the literal's closing null, which is not copied.
template <std::size_t N>
char* put(char* p, const char (&text)[N]) {
  std::memcpy(p, text, N - 1);
  return p + N - 1;
}

// As appendNumber, in place.
char* putNumber(char* p, char* end, double v) {
  // The caller must have made enough room before end, as the result of the conversion is not
  // checked.
  const long long whole = nearest(v);
  if (std::abs(v - static_cast<double>(whole)) < 5e-5) return std::to_chars(p, end, whole).ptr;
  char* last = std::to_chars(p, end, v, std::chars_format::fixed, 4).ptr;
  while (last[-1] == '0') --last;
  return last;
}

// A text string of the information dictionary, as UTF-16 in hex.
QByteArray textString(const QString& t) {
  QByteArray h = "<FEFF";
  // The added bit makes every number five digits long, and dropping the first leaves four with
  // their leading zeros: "A" is 10041, then 0041.
  for (const QChar c : t) h += QByteArray::number(c.unicode() | 0x10000, 16).mid(1).toUpper();
  return h + '>';
}

QByteArray ref(int id) { return QByteArray::number(id) + " 0 R"; }

}  // namespace

// The scale turns device units into points: at 1200 dpi it is 72 / 1200 = 0.06. Its negative for
// y, with the origin measured from the page's top, puts device point (0, 0) at the printable
// area's upper left corner.
PdfDocument::PdfDocument(const QSizeF& page, const QPointF& origin, double dpi, int level)
    : page_(page), origin_(origin), scale_(72.0 / dpi), level_(level) {
  out_.reserve(1 << 20);
  out_ += "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  // These must be the first objects made: the numbers 1 to 4 are written out literally in the
  // pages, in finish and in the trailer.
  for (int i = 0; i < 4; ++i) newObject();  // catalog, page tree, resources, information
  // Each page in device units, y down, from the printable area's corner.
  pageHead_ = "q ";
  appendNumber(pageHead_, scale_);
  pageHead_ += " 0 0 ";
  appendNumber(pageHead_, -scale_);
  pageHead_ += ' ';
  appendNumber(pageHead_, origin_.x());
  pageHead_ += ' ';
  appendNumber(pageHead_, page_.height() - origin_.y());
  pageHead_ += " cm\n";
  content_.reserve(1 << 16);
  content_ = pageHead_;
}

PdfDocument::~PdfDocument() = default;

// Only hands out the next number, counting from 1. Its offset stays -1 until beginObject, so each
// number taken must be written before finish lists the offsets.
int PdfDocument::newObject() {
  offsets_.push_back(-1);
  return static_cast<int>(offsets_.size());
}

// Notes the buffer's present end as the object's place, so one object must be complete before the
// next begins.
void PdfDocument::beginObject(int id) {
  offsets_[static_cast<std::size_t>(id - 1)] = out_.size();
  out_ += QByteArray::number(id) + " 0 obj\n";
}

// The extra entries go straight into the dictionary and must bring their own leading space. The
// length counts the zlib stream alone, without the line break before endstream.
void PdfDocument::writeStream(int id, const QByteArray& data, const QByteArray& extra) {
  // qCompress puts the length in four bytes before a zlib stream.
  const QByteArray packed = qCompress(data, level_);
  const qsizetype length = std::max<qsizetype>(0, packed.size() - 4);
  beginObject(id);
  out_ += "<< /Length " + QByteArray::number(length) + " /Filter /FlateDecode" + extra + " >>\nstream\n";
  out_.append(packed.constData() + 4, length);
  out_ += "\nendstream\nendobj\n";
}

// Raw fonts already met are found in sized_ without building a name. Two sizes of one typeface
// make two entries there but share a face, whose index is the number after /F in the pages; faces
// are only ever appended, so it stays valid.
std::size_t PdfDocument::faceOf(const QRawFont& font) {
  for (const Sized& s : sized_)
    if (s.raw == font) return s.face;
  const QString key = font.familyName() + QLatin1Char('/') + font.styleName();
  std::size_t face = 0;
  while (face < faces_.size() && faces_[face]->key != key) ++face;
  if (face == faces_.size()) faces_.push_back(std::make_unique<Face>(font));
  sized_.push_back(Sized{font, face});
  return face;
}

void PdfDocument::endText() {
  if (!inText_) return;
  content_ += "ET\n";
  inText_ = false;
  // No face has this index, so the next text names its font again, as it must on a new page.
  fontNow_ = ~std::size_t(0);
}

// Paths may not be drawn inside a text object, so an open one is closed first. The line's width,
// square caps and bevel joins, which are also QPen's defaults, are kept from later drawing by q
// and Q.
void PdfDocument::rule(const QPointF& from, const QPointF& to, double width) {
  endText();
  content_ += "q ";
  appendNumber(content_, width);
  content_ += " w 2 J 2 j ";
  appendNumber(content_, from.x());
  content_ += ' ';
  appendNumber(content_, from.y());
  content_ += " m ";
  appendNumber(content_, to.x());
  content_ += ' ';
  appendNumber(content_, to.y());
  content_ += " l S Q\n";
}

// The page's matrix turns y downwards, which would draw letters upside down, so the text matrix
// turns it back. Line moves count from the previous line's start, hence the return to 0 with each
// new text object.
void PdfDocument::textIn(std::size_t face, double size) {
  if (!inText_) {
    content_ += "BT 1 0 0 -1 0 0 Tm\n";
    inText_ = true;
    lineX_ = lineY_ = 0;
  }
  if (face != fontNow_ || size != sizeNow_) {
    content_ += "/F";
    appendInt(content_, static_cast<long long>(face));
    content_ += ' ';
    appendNumber(content_, size);
    content_ += " Tf\n";
    fontNow_ = face;
    sizeNow_ = size;
  }
}

void PdfDocument::glyphs(const QRawFont& font, const QList<quint32>& glyphs, const QList<QPointF>& positions) {
  if (glyphs.isEmpty()) return;
  const std::size_t face = faceOf(font);
  PdfFont& pf = faces_[face]->font;
  const double size = font.pixelSize();
  textIn(face, size);
  // One shown string per line of text: each glyph where the run puts it,
  // by the string's own advance and, where that differs, an adjustment in
  // thousandths of the font size. Written in place, with room made ahead
  // for a glyph's most: a move (two numbers), an adjustment, four digits.
  const double unit = size / 1000;
  char* p = content_.data() + content_.size();
  char* end = p;
  // Growing the string may move it, so both pointers are worked out again from the offset. They
  // start out equal, which makes the first call grow it.
  const auto room = [&] {
    if (end - p >= 64) return;
    const auto used = static_cast<std::size_t>(p - content_.data());
    content_.resize(used + 8192);
    p = content_.data() + used;
    end = content_.data() + content_.size();
  };
  bool open = false;
  double x = 0, y = 0;  // where the next glyph would go
  const qsizetype n = std::min(glyphs.size(), positions.size());
  for (qsizetype i = 0; i < n; ++i) {
    const QPointF at = positions[i];
    const quint32 g = glyphs[i];
    room();
    // A positive adjustment moves left. At size 100 a unit is 0.1: if the last glyph's advance
    // leads to 50 but the next belongs at 48, 20 is written and x goes back by 2. x follows the
    // rounded values actually written, so rounding errors do not add up along a line.
    long long adjust = open && at.y() == y ? nearest((x - at.x()) / unit) : 0;
    // A change of height, or a shift of more than the font size either way, starts a new string
    // with a move of its own.
    if (!open || at.y() != y || adjust > 1000 || adjust < -1000) {
      if (open) p = put(p, ">] TJ\n");
      p = putNumber(p, end, at.x() - lineX_);
      *p++ = ' ';
      // The y difference is reversed because the text matrix points y up: from 200 down to 260 is
      // written as -60.
      p = putNumber(p, end, lineY_ - at.y());
      p = put(p, " Td [<");
      lineX_ = x = at.x();
      lineY_ = y = at.y();
      open = true;
      adjust = 0;
    }
    if (adjust != 0) {
      *p++ = '>';
      p = std::to_chars(p, end, adjust).ptr;
      *p++ = '<';
      x -= static_cast<double>(adjust) * unit;
    }
    p = putHex(p, g);
    pf.use(g);
    x += pf.width(g) * unit;
  }
  room();
  if (open) p = put(p, ">] TJ\n");
  // Cuts off the unused room, which would otherwise end up in the page's stream.
  content_.resize(static_cast<std::size_t>(p - content_.data()));
}

// Needed after the last page too, since finish writes no page content. The Q closes the q that
// pageHead_ opens.
void PdfDocument::endPage() {
  endText();
  content_ += "Q\n";
  const int pageId = newObject(), contentId = newObject();
  pageIds_.push_back(pageId);
  beginObject(pageId);
  out_ += "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + number(page_.width()) + ' ' + number(page_.height()) +
          "] /Resources 3 0 R /Contents " + ref(contentId) + " >>\nendobj\n";
  // The stream borrows the content's bytes without copying them, so it has to be written before
  // the content is reset.
  writeStream(contentId, QByteArray::fromRawData(content_.data(), static_cast<qsizetype>(content_.size())));
  content_ = pageHead_;
}

// Answers only for the faces used so far, so it is asked after the last page.
bool PdfDocument::embeddable() const {
  return std::all_of(faces_.begin(), faces_.end(), [](const auto& f) { return f->font.embeddable(); });
}

void PdfDocument::writeFonts(std::vector<int>& fontIds) {
  for (std::size_t i = 0; i < faces_.size(); ++i) {
    const PdfFont& f = faces_[i]->font;
    // All five numbers are taken before any is written, because the earlier objects refer to the
    // later ones.
    const int type0 = newObject(), cid = newObject(), descriptor = newObject(), file = newObject(),
              unicode = newObject();
    fontIds.push_back(type0);
    // Six capitals naming the subset, from its glyphs.
    const QByteArray widths = f.widthsArray();
    // The letters are the hash's digits in base 26, lowest first: 55 would give DCAAAA. Mixing in
    // the index sets apart two faces whose widths are equal.
    std::size_t h = qHash(widths) ^ i;
    QByteArray name(6, 'A');
    for (char& c : name) c = static_cast<char>('A' + (h % 26)), h /= 26;
    name += '+' + f.postscriptName();
    beginObject(type0);
    out_ += "<< /Type /Font /Subtype /Type0 /BaseFont /" + name + " /Encoding /Identity-H /DescendantFonts [" +
            ref(cid) + "] /ToUnicode " + ref(unicode) + " >>\nendobj\n";
    beginObject(cid);
    out_ += "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name +
            " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor " +
            ref(descriptor) + " /CIDToGIDMap /Identity /DW 0 /W " + widths + " >>\nendobj\n";
    beginObject(descriptor);
    out_ += "<< /Type /FontDescriptor /FontName /" + name + ' ' + f.descriptorEntries() + " /FontFile2 " +
            ref(file) + " >>\nendobj\n";
    const QByteArray subset = f.subsetFile();
    // Length1 is the font's size before compression, unlike the stream's own length.
    writeStream(file, subset, " /Length1 " + QByteArray::number(subset.size()));
    writeStream(unicode, f.toUnicode());
  }
}

QByteArray PdfDocument::finish(const QString& title, const QString& creator) {
  endText();
  std::vector<int> fontIds;
  writeFonts(fontIds);
  beginObject(1);
  out_ += "<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
  beginObject(2);
  out_ += "<< /Type /Pages /Count " + QByteArray::number(static_cast<qulonglong>(pageIds_.size())) + " /Kids [";
  for (std::size_t i = 0; i < pageIds_.size(); ++i) out_ += (i ? " " : "") + ref(pageIds_[i]);
  out_ += "] >>\nendobj\n";
  beginObject(3);
  out_ += "<< /ProcSet [/PDF /Text] /Font <<";
  // The names repeat the face indexes that textIn wrote, as fontIds is filled in the order of
  // faces_.
  for (std::size_t i = 0; i < fontIds.size(); ++i) out_ += " /F" + QByteArray::number(static_cast<qulonglong>(i)) + ' ' + ref(fontIds[i]);
  out_ += " >> >>\nendobj\n";
  beginObject(4);
  const QDateTime now = QDateTime::currentDateTimeUtc();
  out_ += "<< /Title " + textString(title) + " /Creator " + textString(creator) + " /Producer " +
          textString(creator) + " /CreationDate (D:" + now.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() +
          "Z) >>\nendobj\n";
  const qsizetype xref = out_.size();
  // One more than the objects made, for the free entry 0 at the head. Every entry must be 20 bytes
  // long, so offsets are padded to ten digits and a space stands before each line break.
  out_ += "xref\n0 " + QByteArray::number(static_cast<qulonglong>(offsets_.size() + 1)) + "\n0000000000 65535 f \n";
  for (const qsizetype at : offsets_) out_ += QByteArray::number(at).rightJustified(10, '0') + " 00000 n \n";
  out_ += "trailer\n<< /Size " + QByteArray::number(static_cast<qulonglong>(offsets_.size() + 1)) +
          " /Root 1 0 R /Info 4 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
  return std::move(out_);
}

/*
 * Turns one TrueType face into the parts a PDF needs to embed it: widths, a glyph-to-character
 * map, descriptor values and a cut-down font file. The constructor reads the metrics once and
 * marks glyph 0; use() marks the others. The widths, the map and the file are made from those
 * marks, so glyphs have to be marked before any of the three is asked for. Glyph ids stay the same
 * in all of them, which keeps the separate parts in step.
 */
#include "render/PdfFont.h"

#include <QChar>
#include <QList>
#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace {

// Font tables are big-endian. A read outside the table gives 0, so a missing or short one reads as
// zeros.
quint32 u16(const QByteArray& b, qsizetype at) {
  if (at < 0 || at + 2 > b.size()) return 0;
  return (quint32(quint8(b[at])) << 8) | quint8(b[at + 1]);
}
qint32 s16(const QByteArray& b, qsizetype at) { return static_cast<qint16>(u16(b, at)); }
quint32 u32(const QByteArray& b, qsizetype at) { return (u16(b, at) << 16) | u16(b, at + 2); }

void put16(QByteArray& b, quint32 v) {
  b += char((v >> 8) & 0xFF);
  b += char(v & 0xFF);
}
void put32(QByteArray& b, quint32 v) {
  put16(b, v >> 16);
  put16(b, v & 0xFFFF);
}
void set32(QByteArray& b, qsizetype at, quint32 v) {
  for (int i = 0; i < 4; ++i) b[at + i] = char((v >> (24 - 8 * i)) & 0xFF);
}

// Sums big-endian words modulo 2^32. A short last word is filled with zero bytes, so a table sums
// the same before and after fontFile() pads it.
quint32 checksum(const QByteArray& b) {
  quint32 sum = 0;
  for (qsizetype i = 0; i < b.size(); i += 4) {
    quint32 word = 0;
    for (qsizetype k = 0; k < 4; ++k) word = (word << 8) | (i + k < b.size() ? quint8(b[i + k]) : 0u);
    sum += word;
  }
  return sum;
}

QByteArray hex4(quint32 v) {
  static const char digits[] = "0123456789ABCDEF";
  QByteArray h(4, '0');
  for (int i = 3; i >= 0; --i, v >>= 4) h[i] = digits[v & 0xF];
  return h;
}

// Above 0xFFFF the result is a surrogate pair: 0x1F600 leaves v = 0xF600, giving D83D and DE00.
QByteArray utf16Hex(char32_t c) {
  if (c < 0x10000) return hex4(c);
  const char32_t v = c - 0x10000;
  return hex4(0xD800 + (v >> 10)) + hex4(0xDC00 + (v & 0x3FF));
}

// The glyphs a composite glyph is built from.
std::vector<quint32> components(const QByteArray& glyph) {
  std::vector<quint32> out;
  if (glyph.size() < 10 || s16(glyph, 0) >= 0) return out;
  qsizetype at = 10;
  for (;;) {
    const quint32 flags = u16(glyph, at);
    out.push_back(u16(glyph, at + 2));
    at += 4 + ((flags & 0x0001) ? 4 : 2);  // arguments as words or bytes
    if (flags & 0x0008) at += 2;           // one scale
    else if (flags & 0x0040) at += 4;      // x and y scales
    else if (flags & 0x0080) at += 8;      // a two by two matrix
    // Cut-off data ends the loop too, since at grows on each turn.
    if (!(flags & 0x0020) || at >= glyph.size()) break;  // no more components
  }
  return out;
}

}  // namespace

PdfFont::PdfFont(const QRawFont& raw) : raw_(raw) {
  const QByteArray head = table("head"), hhea = table("hhea"), maxp = table("maxp");
  unitsPerEm_ = static_cast<int>(u16(head, 18));
  numGlyphs_ = static_cast<int>(u16(maxp, 4));
  hMetrics_ = static_cast<int>(u16(hhea, 34));
  hmtx_ = table("hmtx");
  outlines_ = !table("loca").isEmpty() && !table("glyf").isEmpty() && hMetrics_ > 0;
  used_.assign(static_cast<std::size_t>(numGlyphs_), false);
  if (!used_.empty()) used_[0] = true;  // .notdef, which every font keeps
  widths_.resize(used_.size());
  // Glyphs past the last full metric share its advance: with hMetrics_ 3, glyph 7 reads metric 2
  // at byte 8. An advance of 1139 in an em of 2048 units becomes 556. Without metrics or an em
  // size the widths stay 0.
  for (std::size_t g = 0; g < widths_.size() && hMetrics_ > 0 && unitsPerEm_ > 0; ++g) {
    const auto metric = static_cast<qsizetype>(std::min<std::size_t>(g, static_cast<std::size_t>(hMetrics_ - 1)));
    widths_[g] = static_cast<int>(std::lround(u16(hmtx_, metric * 4) * 1000.0 / unitsPerEm_));
  }
}

QByteArray PdfFont::table(const char* tag) const {
  return raw_.fontTable(tag);
}

QByteArray PdfFont::postscriptName() const {
  QByteArray name = raw_.familyName().toLatin1();
  const QByteArray style = raw_.styleName().toLatin1();
  if (!style.isEmpty() && style != "Regular") name += '-' + style;
  name.replace(' ', "");
  for (char& c : name)
    if (!QChar::isLetterOrNumber(uchar(c)) && c != '-') c = '_';
  return name.isEmpty() ? QByteArray("Font") : name;
}

QByteArray PdfFont::widthsArray() const {
  QByteArray w = "[";
  int runStart = -1;
  // Goes one past the last glyph so that a run still open there is closed. With glyphs 0, 3 and 4
  // used at widths 500, 600 and 700 the result is [0 [500] 3 [600 700] ].
  for (int g = 0; g <= numGlyphs_; ++g) {
    const bool on = g < numGlyphs_ && used_[static_cast<std::size_t>(g)];
    if (on && runStart < 0) {
      runStart = g;
      w += QByteArray::number(g) + " [";
    }
    if (on) w += QByteArray::number(width(static_cast<quint32>(g))) + ' ';
    if (!on && runStart >= 0) {
      w.chop(1);
      w += "] ";
      runStart = -1;
    }
  }
  w += ']';
  return w;
}

// For each glyph used, the lowest character the face draws with it: the
// characters looked up in ascending blocks until every glyph used has one.
std::vector<char32_t> PdfFont::characters() const {
  std::vector<char32_t> of(used_.size(), 0);
  // Glyph 0 is not counted: no character is ever assigned to it, so the count could not reach 0.
  std::size_t missing = static_cast<std::size_t>(std::count(used_.begin() + (used_.empty() ? 0 : 1), used_.end(), true));
  constexpr char32_t kBlock = 512;
  QChar chars[kBlock];
  quint32 glyphs[kBlock];
  for (char32_t from = 0; from < 0x10000 && missing > 0; from += kBlock) {
    if (from >= 0xD800 && from < 0xE000) continue;  // surrogates, not characters
    for (char32_t i = 0; i < kBlock; ++i) chars[i] = QChar(static_cast<char16_t>(from + i));
    int n = kBlock;
    // A failed lookup ends the search with what was found so far; glyphs without a character stay
    // 0 and toUnicode() leaves them out.
    if (!raw_.glyphIndexesForChars(chars, kBlock, glyphs, &n) || n != kBlock) break;
    for (char32_t i = 0; i < kBlock; ++i) {
      const quint32 g = glyphs[i];
      // Blocks ascend, so the first character found is the lowest and later ones do not replace
      // it. Character 0 is skipped because 0 in the result means none.
      if (g != 0 && from + i != 0 && g < of.size() && used_[g] && of[g] == 0) {
        of[g] = from + i;
        --missing;
      }
    }
  }
  return of;
}

QByteArray PdfFont::toUnicode() const {
  const std::vector<char32_t> of = characters();
  std::vector<std::pair<quint32, char32_t>> pairs;
  for (std::size_t g = 0; g < of.size(); ++g)
    if (of[g]) pairs.emplace_back(static_cast<quint32>(g), of[g]);
  QByteArray m =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  // A bfchar block may hold at most 100 entries, so 250 pairs go out as 100, 100 and 50.
  for (std::size_t i = 0; i < pairs.size(); i += 100) {
    const std::size_t end = std::min(pairs.size(), i + 100);
    m += QByteArray::number(static_cast<qulonglong>(end - i)) + " beginbfchar\n";
    for (std::size_t k = i; k < end; ++k) m += '<' + hex4(pairs[k].first) + "> <" + utf16Hex(pairs[k].second) + ">\n";
    m += "endbfchar\n";
  }
  m += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  return m;
}

namespace {

// A TrueType file of these tables: the directory, then each table on a
// four-byte boundary, and the whole file's checksum in its head.
QByteArray fontFile(const std::map<QByteArray, QByteArray>& tables) {
  const auto count = static_cast<quint32>(tables.size());
  // These feed the directory's binary search fields: for 11 tables power is 8 and log2 is 3, so
  // 128, 3 and 48 are written.
  quint32 power = 1, log2 = 0;
  while (power * 2 <= count) power *= 2, ++log2;
  QByteArray file;
  put32(file, 0x00010000);
  put16(file, count);
  put16(file, power * 16);
  put16(file, log2);
  put16(file, count * 16 - power * 16);
  quint32 at = 12 + 16 * count;
  // The map yields the tags in ascending order, as the directory requires. The loop that writes
  // the data walks it in the same order, so the offsets computed here match where each table
  // lands.
  for (const auto& [tag, data] : tables) {
    file += tag;
    put32(file, checksum(data));
    put32(file, at);
    put32(file, static_cast<quint32>(data.size()));
    // The entry holds the true length, but the next offset skips the padding: 54 bytes move at by
    // 56.
    at += static_cast<quint32>((data.size() + 3) / 4 * 4);
  }
  qsizetype headAt = -1;
  for (const auto& [tag, data] : tables) {
    if (tag == "head") headAt = file.size();
    file += data;
    while (file.size() % 4) file += '\0';
  }
  // Done last, over the finished file with this field still 0; afterwards the whole file sums to
  // 0xB1B0AFBA.
  if (headAt >= 0) set32(file, headAt + 8, 0xB1B0AFBAu - checksum(file));
  return file;
}

}  // namespace

QByteArray PdfFont::subsetFile() const {
  const QByteArray loca = table("loca"), glyf = table("glyf");
  QByteArray head = table("head");
  const bool longOffsets = s16(head, 50) == 1;
  const auto offset = [&](quint32 g) -> qsizetype {
    return longOffsets ? static_cast<qsizetype>(u32(loca, g * 4)) : static_cast<qsizetype>(u16(loca, g * 2)) * 2;
  };
  const auto glyphData = [&](quint32 g) {
    const qsizetype from = offset(g), to = offset(g + 1);
    return to > from && to <= glyf.size() ? glyf.mid(from, to - from) : QByteArray();
  };
  // Every glyph used and, one level at a time, the glyphs they are built of.
  std::vector<bool> keep = used_;
  std::vector<quint32> todo;
  for (std::size_t g = 0; g < keep.size(); ++g)
    if (keep[g]) todo.push_back(static_cast<quint32>(g));
  while (!todo.empty()) {
    const quint32 g = todo.back();
    todo.pop_back();
    // Marking a glyph as it is queued lets each one in only once, so components that refer back to
    // each other cannot loop forever.
    for (const quint32 c : components(glyphData(g)))
      if (c < keep.size() && !keep[c]) {
        keep[c] = true;
        todo.push_back(c);
      }
  }
  QByteArray newGlyf, newLoca;
  for (std::size_t g = 0; g < keep.size(); ++g) {
    // A dropped glyph adds an offset but no data, so its start equals the next glyph's and it
    // reads as empty. That keeps the ids, and with them hmtx_, valid unchanged.
    put32(newLoca, static_cast<quint32>(newGlyf.size()));
    if (!keep[g]) continue;
    newGlyf += glyphData(static_cast<quint32>(g));
    while (newGlyf.size() % 4) newGlyf += '\0';
  }
  put32(newLoca, static_cast<quint32>(newGlyf.size()));
  if (head.size() >= 54) {
    set32(head, 8, 0);  // the whole file's checksum, set below
    head[50] = 0;
    head[51] = 1;  // long offsets
  }
  QByteArray post = table("post").left(32);
  if (post.size() == 32) set32(post, 0, 0x00030000);  // no glyph names
  std::map<QByteArray, QByteArray> tables = {{"head", head},     {"hhea", table("hhea")}, {"maxp", table("maxp")},
                                             {"hmtx", hmtx_},    {"loca", newLoca},       {"glyf", newGlyf},
                                             {"cvt ", table("cvt ")}, {"fpgm", table("fpgm")}, {"prep", table("prep")},
                                             {"OS/2", table("OS/2")}, {"post", post}};
  for (auto it = tables.begin(); it != tables.end();) it = it->second.isEmpty() ? tables.erase(it) : std::next(it);
  return fontFile(tables);
}

QByteArray PdfFont::descriptorEntries() const {
  const QByteArray head = table("head"), hhea = table("hhea"), os2 = table("OS/2"), post = table("post");
  const double scale = unitsPerEm_ > 0 ? 1000.0 / unitsPerEm_ : 1;
  const auto n = [scale](qint32 v) { return QByteArray::number(std::lround(v * scale)); };
  const qint32 ascent = s16(hhea, 4), descent = s16(hhea, 6);
  // The cap height exists from OS/2 version 2 on; for older or short tables the ascent stands in.
  const qint32 capHeight = u16(os2, 0) >= 2 && os2.size() >= 90 ? s16(os2, 88) : ascent;
  // Signed 16.16 fixed point: 0xFFF40000 is -12.
  const double italic = static_cast<qint32>(u32(post, 4)) / 65536.0;
  const bool bold = raw_.weight() >= QFont::DemiBold;
  // 32 marks a nonsymbolic font and 64 more an italic one. StemV is an estimate from the weight,
  // not a measurement.
  return "/Flags " + QByteArray(italic != 0 ? "96" : "32") + " /FontBBox [" + n(s16(head, 36)) + ' ' +
         n(s16(head, 38)) + ' ' + n(s16(head, 40)) + ' ' + n(s16(head, 42)) + "] /ItalicAngle " +
         QByteArray::number(italic, 'f', 2) + " /Ascent " + n(ascent) + " /Descent " + n(descent) + " /CapHeight " +
         n(capHeight) + " /StemV " + (bold ? "120" : "80");
}

#include "model/VCardSyntax.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "model/Ansi.h"
#include "model/Utf8.h"

#if defined(__SSE2__) && defined(__GNUC__)
#include <emmintrin.h>
#endif

namespace vcard::syntax {

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// The position of the first `what` outside double quotes, or npos.
std::size_t findUnquoted(std::string_view s, char what, std::size_t from) {
  // Most lines hold no quote before the character sought: one plain scan.
  std::size_t i = from;
  for (; i < s.size(); ++i) {
    if (s[i] == what) return i;
    if (s[i] == '"') break;
  }
  bool quoted = false;
  for (; i < s.size(); ++i) {
    if (s[i] == '"')
      quoted = !quoted;
    else if (s[i] == what && !quoted)
      return i;
  }
  return std::string_view::npos;
}

namespace {

// Looked for in every line's head (up to its ":", npos when none yet):
// compared in place, without a copy.
bool isQuotedPrintable(std::string_view text, std::size_t colon) {
  constexpr std::string_view kName = "QUOTED-PRINTABLE";
  const std::string_view head = text.substr(0, colon);
  for (std::size_t at = 0; at + kName.size() <= head.size(); ++at)
    if ((head[at] | 0x20) == 'q' && sameText(head.substr(at, kName.size()), kName)) return true;
  return false;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool decodeQuotedPrintable(std::string_view in, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '=') {
      out += in[i];
      continue;
    }
    if (i + 1 == in.size()) break;  // a soft break at the very end
    if (i + 2 >= in.size() || hexValue(in[i + 1]) < 0 || hexValue(in[i + 2]) < 0) return false;
    out += static_cast<char>(hexValue(in[i + 1]) * 16 + hexValue(in[i + 2]));
    i += 2;
  }
  return true;
}

// The value's bytes as UTF-8, by its CHARSET or, without one, by what they are.
std::string decodeCharset(std::string_view bytes, std::string_view charset) {
  for (const char* single : {"ISO-8859-1", "ISO-8859-15", "WINDOWS-1252", "CP1252", "LATIN1"})
    if (sameText(charset, single)) return ansi::decode(std::string(bytes));
  return utf8::fromUnknown(bytes);
}

}  // namespace

bool Unfolder::next(Line& line) {
  std::string_view text;
  do {
    if (!physical(text)) return false;
  } while (trimView(text).empty());
  line = {text, number_};
  bool copied = false;
  // The encoding is named before the value's ":"; it is looked for once per
  // content line (and again only while that ":" has not come), so a long
  // value costs no rescans. A line that neither ends in "=" nor goes on in
  // the next one needs no look at all: most lines.
  std::size_t colon = std::string_view::npos;
  bool headDone = false, qp = false, looked = false;
  const auto look = [&] {
    colon = findUnquoted(line.text, ':');
    headDone = colon != std::string_view::npos;
    qp = isQuotedPrintable(line.text, colon);
    looked = true;
  };
  for (;;) {
    if (!looked && line.text.back() == '=') look();
    const bool softBreak = qp && line.text.back() == '=';
    // The next line is read only when it belongs to this one.
    if (!softBreak && !continues()) break;
    std::string_view more;
    if (!physical(more)) break;
    if (!looked) look();  // on the first line as it stands, before it is joined
    if (!copied) joined_.emplace_back(line.text);
    copied = true;
    std::string& j = joined_.back();
    if (softBreak) {
      j.pop_back();
      j += more;
    } else {
      j += more.substr(1);
    }
    line.text = j;
    // A head longer than any real one is not looked at again.
    if (!headDone && j.size() < 4096) {
      colon = findUnquoted(line.text, ':');
      headDone = colon != std::string_view::npos;
      qp = isQuotedPrintable(line.text, colon);
    }
  }
  return true;
}

namespace {

// The place of the first backslash or ";" from `i` on, or `size`; sixteen
// bytes at a time where the value has them.
std::size_t nextMark(const char* s, std::size_t i, std::size_t size) {
#if defined(__SSE2__) && defined(__GNUC__)
  const __m128i backslash = _mm_set1_epi8('\\'), semicolon = _mm_set1_epi8(';');
  for (; i + 16 <= size; i += 16) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const int m = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(b, backslash), _mm_cmpeq_epi8(b, semicolon)));
    if (m != 0) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(m)));
  }
#endif
  while (i < size && s[i] != '\\' && s[i] != ';') ++i;
  return i;
}

}  // namespace

Parts split(std::string_view v) {
  Parts parts;
  // The count in a local, not in the result, which the scan would reload at every byte.
  const char* const s = v.data();
  const std::size_t size = v.size(), last = parts.at.size() - 1;
  std::size_t from = 0, n = 0;
  for (std::size_t i = 0; (i = nextMark(s, i, size)) < size;) {
    if (s[i] == '\\') {
      parts.escaped |= 1u << n;
      i += 2;  // the escaped byte is no separator
      continue;
    }
    parts.at[n++] = std::string_view(s + from, i - from);
    from = ++i;
    if (n == last) {
      parts.escaped |= 1u << n;  // the rest, not looked at
      break;
    }
  }
  parts.at[n++] = std::string_view(s + from, size - from);
  parts.size = n;
  return parts;
}

namespace {

// Into the room kept: where the last text was as long, over its bytes and
// cut, with no call into the string's code.
void copyInto(std::string& out, const char* s, std::size_t size) {
  if (size <= out.size()) {
    if (size != 0) std::memcpy(&out[0], s, size);
    out.erase(size);
  } else {
    out.assign(s, size);
  }
}

}  // namespace

void plainInto(std::string& out, std::string_view v) {
  v = trimView(v);
  copyInto(out, v.data(), v.size());
}

void unescapeInto(std::string& out, std::string_view v, bool version21) {
  v = trimView(v);
  const char* const s = v.data();
  const std::size_t size = v.size();
  const void* const found = size ? std::memchr(s, '\\', size) : nullptr;
  if (!found) {
    copyInto(out, s, size);
    return;
  }
  // The text never grows: written in place, then cut to what was written.
  const auto first = static_cast<std::size_t>(static_cast<const char*>(found) - s);
  if (out.size() < size) out.resize(size);
  char* const o = &out[0];
  std::memcpy(o, s, first);
  std::size_t m = first;
  for (std::size_t i = first; i < size; ++i) {
    const char c = s[i];
    if (c != '\\' || i + 1 == size) {
      o[m++] = c;
      continue;
    }
    const char n = s[i + 1];
    if (version21 ? (n == ';' || n == ',') : (n == '\\' || n == ',' || n == ';' || n == ':')) {
      o[m++] = n;
      ++i;
    } else if (!version21 && (n == 'n' || n == 'N')) {
      o[m++] = '\n';
      ++i;
    } else {
      o[m++] = c;
    }
  }
  out.erase(m);
  const std::string_view t = trimView(out);
  if (t.size() != out.size()) out = std::string(t);
}

std::string unescape(std::string_view v, bool version21) {
  std::string out;
  unescapeInto(out, v, version21);
  return out;
}

bool decodeValueInto(Property& p, std::string_view raw, std::deque<std::string>& owned, bool inUtf8File) {
  std::string bytes;
  if (p.quotedPrintable) {
    if (!decodeQuotedPrintable(raw, bytes)) return false;
    raw = bytes;
  }
  const bool asIs = p.charset.empty() || sameText(p.charset, "UTF-8");
  // Cut from a UTF-8 file at ASCII bytes (line ends, ":"), the value is UTF-8 too.
  if (asIs && ((inUtf8File && !p.quotedPrintable) || utf8::isValid(raw))) {
    if (!p.quotedPrintable) {
      p.value = raw;
      return true;
    }
    owned.push_back(std::move(bytes));
  } else {
    owned.push_back(decodeCharset(raw, p.charset));
  }
  p.value = owned.back();
  return true;
}

}  // namespace vcard::syntax

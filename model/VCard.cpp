#include "model/VCard.h"

#include <cstdint>
#include <cstdio>

#include "model/Utf8.h"

namespace vcard {
namespace {

constexpr std::size_t kLineOctets = 75;

std::uint64_t fnv1a(const char* data, std::size_t n, std::uint64_t hash) {
  for (std::size_t i = 0; i < n; ++i) {
    hash ^= static_cast<unsigned char>(data[i]);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

// A UUID drawn from the record's bytes: the same bytes give the same UID,
// so a card exported twice updates the same contact where it is read.
std::string uid(const RecordRubrica& r) {
  const std::uint64_t a = fnv1a(r.bytes.data(), r.bytes.size(), 0xcbf29ce484222325ULL);
  const std::uint64_t b = fnv1a(r.bytes.data(), r.bytes.size(), 0x84222325cbf29ce4ULL ^ a);
  char s[48];
  std::snprintf(s, sizeof s, "urn:uuid:%08x-%04x-5%03x-%04x-%012llx", static_cast<unsigned>(a >> 32),
                static_cast<unsigned>((a >> 16) & 0xFFFF), static_cast<unsigned>(a & 0xFFF),
                static_cast<unsigned>(0x8000 | ((b >> 48) & 0x3FFF)),
                static_cast<unsigned long long>(b & 0xFFFFFFFFFFFFULL));
  return s;
}

void line(std::string& out, const std::string& text) { out += fold(text); }

}  // namespace

std::string escape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\' || c == ',' || c == ';') {
      out += '\\';
      out += c;
    } else if (c == '\r' || c == '\n') {
      out += "\\n";
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += c;
    }
  }
  return out;
}

std::string fold(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 64 * 3 + 2);
  std::size_t from = 0;
  std::size_t room = kLineOctets;  // a continuation line gives one octet to its leading blank
  while (text.size() - from > room) {
    const std::size_t cut = from + utf8::safeCut(std::string_view(text).substr(from), room);
    out.append(text, from, cut - from);
    out += "\r\n ";
    from = cut;
    room = kLineOctets - 1;
  }
  out.append(text, from, std::string::npos);
  out += "\r\n";
  return out;
}

std::string writeCard(const RecordRubrica& r) {
  const Contact c = contact::fromRecord(r);
  std::string out = "BEGIN:VCARD\r\nVERSION:3.0\r\n";
  // FN and N are required; the field holds surname and name in one, so the
  // whole text is the family name.
  line(out, "FN:" + escape(c.name));
  line(out, "N:" + escape(c.name) + ";;;;");
  if (!(c.street.empty() && c.city.empty() && c.region.empty() && c.postalCode.empty()))
    line(out, "ADR;TYPE=WORK:;;" + escape(c.street) + ";" + escape(c.city) + ";" + escape(c.region) + ";" +
                  escape(c.postalCode) + ";");
  if (!c.phone.empty()) line(out, std::string("TEL;TYPE=WORK,VOICE") + (c.dialMobile ? "" : ",PREF") + ":" + escape(c.phone));
  if (!c.mobile.empty()) {
    const char* kind = contact::isMobileNumber(c.mobile) ? "TEL;TYPE=CELL" : "TEL;TYPE=FAX";
    line(out, kind + std::string(c.dialMobile ? ",PREF" : "") + ":" + escape(c.mobile));
  }
  if (!c.email.empty()) line(out, "EMAIL;TYPE=INTERNET:" + escape(c.email));
  // Readers take the URL's value as text too: escaped like the rest.
  if (!c.web.empty()) line(out, "URL:" + escape(c.web));
  line(out, std::string("CATEGORIES:") + (c.supplier ? "Fornitore" : "Cliente"));
  line(out, "UID:" + uid(r));
  out += "END:VCARD\r\n";
  return out;
}

std::string write(const RecordTable& table) {
  std::string out;
  out.reserve(table.size() * 300);
  for (const RecordRubrica& r : table) out += writeCard(r);
  return out;
}

}  // namespace vcard

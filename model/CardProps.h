#pragma once
// A card's text as the merge edits it: its properties with the physical
// lines each came from, so that an untouched property is written back byte
// for byte.
#include <algorithm>
#include <string>
#include <vector>

#include "model/VCardSyntax.h"

namespace cardtext::props {

using vcard::syntax::findUnquoted;
using vcard::syntax::upper;

struct Prop {
  std::vector<std::string> raw;  // the physical lines, kept for an untouched property
  std::string nameWithGroup, name, value;
  std::vector<std::string> params;  // "KEY=VALUE" or bare, as written
  bool changed = false, removed = false;

  std::vector<std::string> types() const {
    std::vector<std::string> out;
    for (const std::string& p : params) {
      const std::size_t eq = p.find('=');
      const std::string key = upper(p.substr(0, eq));
      if (eq == std::string::npos) {
        out.push_back(key);
      } else if (key == "TYPE") {
        std::string v = upper(p.substr(eq + 1));
        v.erase(std::remove(v.begin(), v.end(), '"'), v.end());
        std::size_t from = 0;
        while (from <= v.size()) {
          const std::size_t comma = std::min(v.find(',', from), v.size());
          out.push_back(v.substr(from, comma - from));
          from = comma + 1;
        }
      } else if (key == "PREF") {
        out.push_back("PREF");
      }
    }
    return out;
  }
  bool has(const char* type) const {
    const auto t = types();
    return std::find(t.begin(), t.end(), type) != t.end();
  }
  std::string line() const {
    std::string s = nameWithGroup;
    for (const std::string& p : params) s += ";" + p;
    return s + ":" + value;
  }
  void setValue(const std::string& v) {
    // The new value is plain UTF-8: any old encoding or charset no longer applies.
    params.erase(std::remove_if(params.begin(), params.end(),
                                [](const std::string& p) {
                                  const std::string u = upper(p);
                                  return u.rfind("ENCODING=", 0) == 0 || u.rfind("CHARSET=", 0) == 0 ||
                                         u == "QUOTED-PRINTABLE" || u == "8BIT";
                                }),
                 params.end());
    value = v;
    changed = true;
  }
};

// The head of a content line ("NAME;PARAM=X:value") into the property.
void parseHead(Prop& p, const std::string& text);
// Every property of the card, folded lines joined.
std::vector<Prop> parse(const std::string& card);

}  // namespace cardtext::props

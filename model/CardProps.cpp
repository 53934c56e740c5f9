/*
 * Turns a card's text into properties in one pass over its lines. parse opens a Prop at each
 * non-empty line that continues nothing and joins its unfolded lines in text, which parseHead
 * splits only when the next property starts or the card ends. Until then the last Prop has only
 * its raw lines.
 */
#include "model/CardProps.h"

namespace cardtext::props {

void parseHead(Prop& p, const std::string& text) {
  const std::size_t colon = findUnquoted(text, ':');
  const std::string head = text.substr(0, colon);
  p.value = colon == std::string::npos ? std::string() : text.substr(colon + 1);
  std::size_t semi = findUnquoted(head, ';');
  p.nameWithGroup = head.substr(0, semi);
  // A group prefix stays in nameWithGroup only: "item1.tel;TYPE=CELL:12" gives the name "TEL" and
  // the value "12".
  const std::size_t dot = p.nameWithGroup.rfind('.');
  p.name = upper(dot == std::string::npos ? p.nameWithGroup : p.nameWithGroup.substr(dot + 1));
  while (semi != std::string::npos) {
    const std::size_t next = findUnquoted(head, ';', semi + 1);
    p.params.push_back(head.substr(semi + 1, next == std::string::npos ? std::string::npos : next - semi - 1));
    semi = next;
  }
}

// Whether the property's head names quoted-printable; looked at once per
// property, so a long value costs no rescans.
static bool namesQuotedPrintable(const std::string& firstLine) {
  return upper(firstLine.substr(0, findUnquoted(firstLine, ':'))).find("QUOTED-PRINTABLE") != std::string::npos;
}

std::vector<Prop> parse(const std::string& card) {
  std::vector<Prop> props;
  std::string text;
  bool qp = false;
  std::size_t i = 0;
  auto finish = [&]() {
    if (!props.empty()) parseHead(props.back(), text);
  };
  while (i < card.size()) {
    std::size_t end = card.find('\n', i);
    if (end == std::string::npos) end = card.size();
    std::string line = card.substr(i, end - i);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    i = end + 1;
    // In quoted-printable a final "=" continues the value on the next line, whose leading blank is
    // data and stays. Without the qp test, the "=" padding of a base64 value would swallow the
    // next property.
    const bool softBreak = qp && !text.empty() && text.back() == '=';
    if (!props.empty() && (softBreak || (!line.empty() && (line[0] == ' ' || line[0] == '\t')))) {
      props.back().raw.push_back(line);
      if (softBreak) text.pop_back();
      text.append(line, softBreak ? 0 : 1, std::string::npos);
      continue;
    }
    if (line.empty()) continue;
    finish();
    props.push_back(Prop{});
    props.back().raw.push_back(line);
    text = line;
    qp = namesQuotedPrintable(line);
  }
  finish();
  return props;
}

}  // namespace cardtext::props

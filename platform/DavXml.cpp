/*
 * Turns a WebDAV multi-status body into a MultiStatus in a single pass over the XML. parse hands
 * each event to a Parser, whose stack of local names tells start, text and end where they are.
 * Properties gather in a block per propstat and reach the current response only when that propstat
 * closes with a 2xx status.
 */
#include "platform/DavXml.h"

#include <QXmlStreamReader>

namespace davxml {
namespace {

struct Parser {
  QXmlStreamReader r;
  MultiStatus ms;
  QStringList stack;
  QList<int> propsAt;  // where "prop" stands in the stack: no search of a deep stack per element
  DavResponse cur;
  QMap<QString, QString> block;
  QStringList blockTypes;
  bool blockSync = false;
  int blockStatus = 0;

  QString parent(int up = 1) const { return stack.size() > up ? stack[stack.size() - 1 - up] : QString(); }
  // The property being read: the element right under "prop".
  QString property() const {
    // With multistatus, response, propstat, prop, getetag on the stack, propsAt ends in 3 and the
    // property is stack[4]; elements nested deeper still give getetag.
    const int at = propsAt.isEmpty() ? -1 : propsAt.last();
    return at >= 0 && at + 1 < stack.size() ? stack[at + 1] : QString();
  }
  void start() {
    const QString name = r.name().toString();
    if (name == QLatin1String("prop")) propsAt.append(static_cast<int>(stack.size()));
    stack.append(name);
    if (name == QLatin1String("response") && parent() == QLatin1String("multistatus")) {
      cur = DavResponse{};
    } else if (name == QLatin1String("propstat")) {
      block.clear();
      blockTypes.clear();
      blockSync = false;
      blockStatus = 0;
    } else if (property() == QLatin1String("resourcetype") && parent() == QLatin1String("resourcetype")) {
      blockTypes.append(name);
    } else if (property() == QLatin1String("supported-report-set") && name == QLatin1String("sync-collection")) {
      blockSync = true;
    } else if (parent() == QLatin1String("prop") && !block.contains(name)) {
      // Entered even before any text, so an empty property still appears in props.
      block.insert(name, QString());
    }
  }
  // One text can arrive in several pieces, as around a CDATA section, hence the appending.
  void text() {
    const QString here = stack.isEmpty() ? QString() : stack.last();
    const QString t = r.text().toString();
    if (here == QLatin1String("href") && parent() == QLatin1String("response"))
      cur.href += t.trimmed();
    else if (here == QLatin1String("status") && parent() == QLatin1String("propstat"))
      blockStatus = statusOf(t);
    else if (here == QLatin1String("status") && parent() == QLatin1String("response"))
      cur.status = statusOf(t);
    else if (here == QLatin1String("sync-token") && parent() == QLatin1String("multistatus"))
      ms.syncToken += t.trimmed();
    else if (!property().isEmpty())
      block[property()] += here == QLatin1String("href") ? t.trimmed() : t;
  }
  void end() {
    const QString name = stack.isEmpty() ? QString() : stack.takeLast();
    // The stack is already one shorter, so equality means the element just closed was the prop
    // itself.
    if (!propsAt.isEmpty() && propsAt.last() == stack.size()) propsAt.removeLast();
    if (name == QLatin1String("propstat") && blockStatus >= 200 && blockStatus < 300) {
      for (auto i = block.begin(); i != block.end(); ++i) cur.props.insert(i.key(), i.value());
      cur.resourceTypes += blockTypes;
      cur.offersSyncCollection = cur.offersSyncCollection || blockSync;
    } else if (name == QLatin1String("response") && stack.size() == 1) {
      ms.responses.push_back(cur);
    }
  }
};

}  // namespace

// A line of fewer than two words, or whose second word is no number, gives 0, which end() does not
// count as success.
int statusOf(const QString& line) {
  const QStringList parts = line.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
  return parts.size() >= 2 ? parts[1].toInt() : 0;
}

MultiStatus parse(const QByteArray& xml) {
  Parser p;
  p.r.addData(xml);
  while (!p.r.atEnd()) {
    p.r.readNext();
    if (p.r.isStartElement())
      p.start();
    else if (p.r.isCharacters())
      p.text();
    else if (p.r.isEndElement())
      p.end();
  }
  // atEnd() also turns true on an error, so broken XML ends the loop; responses completed before
  // it stay in the result.
  p.ms.valid = !p.r.hasError();
  return p.ms;
}

QString escape(const QString& text) { return text.toHtmlEscaped(); }

}  // namespace davxml

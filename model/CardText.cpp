/*
 * Carries contacts between records and card text through the vcard reader and writer, taking the
 * first contact when a card holds several. uidOf scans the raw text instead, so it needs no card
 * the reader accepts. fromRecord puts the caller's UID in place of the writer's, and newUid can
 * supply one.
 */
#include "model/CardText.h"

#include <cstdio>
#include <random>

#include "model/CardValue.h"
#include "model/Contact.h"
#include "model/VCard.h"

namespace cardtext {

std::string fromRecord(const RecordRubrica& r, const std::string& uid) {
  std::string card = vcard::writeCard(r);
  // The writer draws the UID from the bytes; two equal records still are two cards.
  const std::size_t at = card.find("\r\nUID:");
  if (at == std::string::npos) return card;
  // The search starts past the line break before UID, or it would find that same break and the old
  // UID line would stay.
  const std::size_t end = card.find("\r\n", at + 2);
  // A new card on the server says when it was made, as every card the sync changes does.
  return card.substr(0, at + 2) + vcard::fold("UID:" + uid) + "REV:" + cardvalue::revisionNow() + "\r\n" +
         card.substr(end + 2);
}

std::optional<RecordRubrica> toRecord(const std::string& card) {
  const vcard::ReadResult read = vcard::read(card);
  if (read.error || read.contacts.empty()) return std::nullopt;
  // The cut flag is dropped here; cutNumbers is the function that reports shortened numbers.
  bool cut = false;
  return contact::toRecord(read.contacts.front(), cut);
}

std::vector<std::string> cutNumbers(const std::string& card) {
  std::vector<std::string> out;
  const vcard::ReadResult read = vcard::read(card);
  if (read.error || read.contacts.empty()) return out;
  contact::Fitting fitting;
  const RecordRubrica r = contact::toRecord(read.contacts.front(), fitting);
  if (fitting.numberCut) contact::noteCutNumbers(read.contacts.front(), r, out);
  return out;
}

std::string uidOf(const std::string& card) {
  std::size_t at = 0;
  while ((at = card.find("UID", at)) != std::string::npos) {
    const bool lineStart = at == 0 || card[at - 1] == '\n';
    // Only a whole property name at the start of a line counts: "X-UID:1" and "UIDX:1" are passed
    // over, "UID;X=1:ab" gives "ab".
    if (lineStart && at + 3 < card.size() && (card[at + 3] == ':' || card[at + 3] == ';')) {
      const std::size_t colon = card.find(':', at);
      const std::size_t end = card.find_first_of("\r\n", colon);
      return colon == std::string::npos ? std::string() : card.substr(colon + 1, end - colon - 1);
    }
    at += 3;
  }
  return std::string();
}

bool sameContent(const RecordRubrica& a, const RecordRubrica& b) {
  for (const Field f : RecordRubrica::TextFields)
    if (a.textView(f) != b.textView(f)) return false;
  return a.dialsTelephone() == b.dialsTelephone() && a.isSupplier() == b.isSupplier();
}

std::string newUid() {
  // Seeded once, on the first call; the second draw is shifted to fill the upper half of the seed.
  static std::mt19937_64 gen(std::random_device{}() ^ (static_cast<std::uint64_t>(std::random_device{}()) << 32));
  const std::uint64_t a = gen(), b = gen();
  return vcard::uuidText(a, b, 4);
}

}  // namespace cardtext

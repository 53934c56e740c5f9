#pragma once
// A record as a server card and back, and a local edit laid onto a card
// fetched from the server: only the properties the record maps change, every
// other line of the card (photo, notes, further numbers and addresses) stays
// byte for byte.
#include <optional>
#include <string>
#include <vector>

#include "model/Record.h"

namespace cardtext {

// A new card for the record, carrying this UID.
std::string fromRecord(const RecordRubrica& r, const std::string& uid);

// The record a card's properties fill; nothing for a card that cannot be read.
std::optional<RecordRubrica> toRecord(const std::string& card);

// "NAME (number)" for each number of the card cut to fit the record.
std::vector<std::string> cutNumbers(const std::string& card);

// The UID of a card, empty when it has none.
std::string uidOf(const std::string& card);

// Whether two records hold the same contact as the windows show it: the same
// trimmed texts and the same codes as read (blanks and zero bytes alike).
bool sameContent(const RecordRubrica& a, const RecordRubrica& b);

// The card with the fields where `now` differs from `before` written into
// the properties they map to; all other lines kept as they were.
std::string merge(const std::string& card, const RecordRubrica& now, const RecordRubrica& before);

// A fresh random UUID ("urn:uuid:..." form).
std::string newUid();

}  // namespace cardtext

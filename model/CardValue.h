#pragma once
// Small pieces of a card's text the merge and the new cards share: a value
// decoded from its encoding, a number as a tel: URI, the REV time stamp.
#include <cstdint>
#include <string>
#include <vector>

namespace cardvalue {

// The value as UTF-8 text with its escapes still in, decoded from the
// quoted-printable and CHARSET its parameters name; as it is otherwise.
std::string decoded(const std::vector<std::string>& params, const std::string& value);

// "tel:" and the number, its blanks as the URI's visual separator "-".
std::string telUri(const std::string& number);

// "REV:" value for a moment, seconds since 1970 (UTC): "20261224T233000Z".
std::string revision(std::int64_t secondsSince1970);
// The same for now.
std::string revisionNow();

}  // namespace cardvalue

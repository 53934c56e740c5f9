#pragma once
// The settings lines of "Intest.Dat": eleven text lines of Windows-1252
// bytes. Lines 1 to 8 are the letterhead, 9 its alignment, 10 a value
// carried along, 11 the modem configuration ("0": no modem).
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "model/Error.h"

namespace settings {

constexpr std::size_t LineCount = 11;
using Lines = std::array<std::string, LineCount>;

constexpr const char* FileName = "Intest.Dat";
constexpr const char* NoModem = "0";

// Eleven lines "0", each with CR LF: 33 bytes.
std::string defaultFile();

// Reads the first eleven lines of the file's bytes into `lines`. A line ends
// at a CR; the CR and an LF right after it are dropped, any other byte (a
// lone LF included) belongs to the line; the last line may lack its CR.
// A file of fewer lines gives error 62: the lines read so far are taken,
// the others keep what they held. Otherwise an empty or blank line 11
// becomes "0". Lines after the eleventh are ignored.
std::optional<Error> readLines(const std::string& bytes, Lines& lines);

// The text as written to disk: the composed lines followed by CR LF.
std::string fileBytes(const std::string& text);

// The eleven pieces joined by CR LF, without a line end after the last.
std::string joinLines(const Lines& pieces);

// The alignment held by line 9: the number the trimmed line begins with
// (optional sign, digits, optional decimal point and digits; 0 when there is
// no number), taken to the nearest whole number with halves going to the
// even neighbour. Nothing when that number lies outside 0 to 255.
std::optional<std::uint8_t> alignmentOf(const std::string& line9);

// The modem configuration as the settings dialog reads it.
struct ModemSettings {
  bool enabled = false;  // anything but exactly "0"
  bool tone = false;     // first character "T"
  int port = 2;          // fifth character "1" to "4", otherwise 2
  std::string extra;     // the last four characters, trimmed
};
ModemSettings decodeModem(const std::string& config);
// The parts of the line every reader decodes alike: the fifth character as a
// port digit 1 to 4 (nothing otherwise), the last four characters trimmed.
std::optional<int> modemPortDigit(const std::string& config);
std::string modemExtra(const std::string& config);

// Ten characters: the dial letter, "COMn:", the extra commands trimmed,
// upper-cased and right-aligned in four places; "0" when not enabled.
// A port outside 1 to 4 counts as 2; extra commands longer than four
// characters (which the dialog's box cannot hold) keep their first four.
std::string composeModem(bool enabled, bool tone, int port, const std::string& extra);

}  // namespace settings

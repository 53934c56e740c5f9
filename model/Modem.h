#pragma once
// The modem configuration as the call dialog reads it, and the two Hayes
// command lines it writes to the port.
#include <string>

namespace modem {

// What the call dialog takes from the configuration line.
struct Settings {
  std::string TipoSelezione;  // the dial mode letter ("T" tone, "P" pulse)
  std::string Porta;          // "COM1:" to "COM4:"; empty until a port digit was seen
  std::string ComandiAgg;     // extra commands, without leading or trailing blanks
};

// Decodes ConfigModem into s: the first character as the dial mode, the
// fifth (a port digit 1 to 4) as the port, the last four, trimmed, as the
// extra commands. Without a port digit s.Porta keeps what it held, so a
// later call goes to the port of the previous one.
void readConfig(const std::string& config, Settings& s);

// "AT", extra commands, "D", dial mode, number, ";" CR, then the line end CR LF.
// The number comes from a record: any character that would end the dial
// string or the command line early (";", control characters) is left out,
// so no record can slip a command of its own to the modem.
std::string dialCommand(const Settings& s, const std::string& numero);

// "AT", extra commands, "H0" CR, then the line end CR LF.
std::string hangUpCommand(const Settings& s);

}  // namespace modem

#include "model/Modem.h"

#include "model/Settings.h"

namespace modem {

namespace {

// The command is written as a text line: its own CR, then the line end.
const char* const kFineComando = "\r\r\n";

std::string dialString(const std::string& numero) {
  std::string out;
  for (const char c : numero) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b != 0x7F && c != ';') out += c;
  }
  return out;
}

}  // namespace

void readConfig(const std::string& config, Settings& s) {
  s.TipoSelezione = config.substr(0, 1);
  if (const auto digit = settings::modemPortDigit(config)) s.Porta = "COM" + std::to_string(*digit) + ":";
  s.ComandiAgg = settings::modemExtra(config);
}

std::string dialCommand(const Settings& s, const std::string& numero) {
  return "AT" + s.ComandiAgg + "D" + s.TipoSelezione + dialString(numero) + ";" + kFineComando;
}

std::string hangUpCommand(const Settings& s) { return "AT" + s.ComandiAgg + "H0" + kFineComando; }

}  // namespace modem

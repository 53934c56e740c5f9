#include "model/Modem.h"

namespace modem {

namespace {

std::string trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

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
  if (config.size() >= 5 && config[4] >= '1' && config[4] <= '4') s.Porta = std::string("COM") + config[4] + ":";
  s.ComandiAgg = trimmed(config.size() > 4 ? config.substr(config.size() - 4) : config);
}

std::string dialCommand(const Settings& s, const std::string& numero) {
  return "AT" + s.ComandiAgg + "D" + s.TipoSelezione + dialString(numero) + ";" + kFineComando;
}

std::string hangUpCommand(const Settings& s) { return "AT" + s.ComandiAgg + "H0" + kFineComando; }

}  // namespace modem

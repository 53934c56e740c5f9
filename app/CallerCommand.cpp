#include "app/CallerCommand.h"

#include <QCoreApplication>
#include <iostream>

#include "model/Utf8.h"
#include "platform/CallerChannel.h"
#include "platform/os/ProgramFolder.h"
#include "platform/os/Terminal.h"

std::optional<int> handCallToRunningWindow(int argc, char** argv, std::optional<CallerArguments>& call) {
  if (!isCallerCommand(argc, argv)) return std::nullopt;
  useParentConsole();
  CallerArguments c = parseCaller(std::vector<std::string>(argv + 1, argv + argc));
  if (!c.problem.empty()) {
    std::cerr << "rubrica: " << c.problem << "\nProvare 'rubrica --help'.\n";
    return 2;
  }
  std::optional<QString> answer;
  {
    // Only for the socket; the window's application comes after it.
    QCoreApplication core(argc, argv);
    answer = handCallOver(callerChannelName(programFolder()), QString::fromStdString(c.number), c.archive);
  }
  if (!answer) {
    call = c;
    return std::nullopt;
  }
  if (answer->isEmpty()) {
    // Connected, and closed without a word: the window refused this sender, or hangs.
    std::cerr << "rubrica: la finestra aperta non ha risposto\n";
    return 1;
  }
  std::cout << answer->toStdString() << "\n";
  return answer->startsWith(QLatin1String("ERRORE")) ? 1 : 0;
}

// The pictures of the software centre: the main window showing a customer's
// card and the sync dialog, drawn offscreen over a sample archive in a
// temporary folder with the tests' platform, so they always show the
// windows as they are now.
// Usage: take_screenshots FOLDER   (writes finestra-principale.png, sincronizzazione.png)
#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QtTest>
#include <cstdio>

#include "FakePlatform.h"
#include "TestSupport.h"
#include "forms/FormHelpers.h"
#include "forms/RubricaFrm.h"
#include "forms/SincronizzaFrm.h"
#include "platform/SecretStore.h"

namespace {

class NoPasswords : public PasswordKeeper {
 public:
  std::optional<QString> read(const QString&) override { return std::nullopt; }
  bool write(const QString&, const QString&) override { return false; }
};

RecordRubrica sample(const char* nome, const char* indirizzo, const char* cap, const char* citta, const char* prov,
                     const char* telefono, const char* email, char tipo) {
  RecordRubrica r = makeRecord(nome, indirizzo, telefono, 'T', tipo);
  r.set(RecordRubrica::Cap, cap);
  r.set(RecordRubrica::Citta, citta);
  r.set(RecordRubrica::Prov, prov);
  r.set(RecordRubrica::EMail, email);
  return r;
}

bool save(QWidget& w, const QString& file) {
  QCoreApplication::processEvents();
  if (w.grab().save(file)) return true;
  std::fprintf(stderr, "take_screenshots: cannot write %s\n", qPrintable(file));
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: take_screenshots FOLDER\n");
    return 2;
  }
  const QString out = QString::fromLocal8Bit(argv[1]) + QLatin1Char('/');
  QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
  QApplication::setFont(programFont());

  TestFolder folder;
  ProgramState state;
  folder.fillState(state);
  writeBytes(folder.file("Rubrica.dat"),
             recordsBytes({sample("BIANCHI LUCA", "VIA ROMA 5", "73100", "LECCE", "LE", "0832123456",
                                  "bianchi@example.org", 'C'),
                           sample("FERRAMENTA ROSSI SRL", "VIA TRINCHESE 12", "73100", "LECCE", "LE", "0832654321",
                                  "ordini@example.org", 'F')}));
  FakePlatform platform;
  platform.folder = folder.path;

  RubricaFrm main(state, platform);
  main.show();
  QCoreApplication::processEvents();
  // "Cerca" with the first letters of a name shows that card.
  platform.inputs.push_back(QStringLiteral("bian"));
  QTest::mouseClick(main.findChild<QPushButton*>(QStringLiteral("RubricaCmd_3")), Qt::LeftButton);
  if (!save(main, out + QStringLiteral("finestra-principale.png"))) return 1;

  NoPasswords passwords;
  SincronizzaFrm sync(state, platform, passwords);
  sync.findChild<QLineEdit*>(QStringLiteral("ServerTxt"))->setText(QStringLiteral("https://dav.example.org/"));
  sync.findChild<QLineEdit*>(QStringLiteral("UtenteTxt"))->setText(QStringLiteral("ufficio"));
  sync.show();
  return save(sync, out + QStringLiteral("sincronizzazione.png")) ? 0 : 1;
}

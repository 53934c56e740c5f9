#include "forms/ChiamaFrm.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

#include "forms/Drawing.h"
#include "forms/FormHelpers.h"
#include "forms/Reports.h"
#include "model/Modem.h"
#include "platform/Platform.h"

namespace {

modem::Settings settingsOf(const MembriChiamata& m) { return modem::Settings{m.TipoSelezione, m.Porta, m.ComandiAgg}; }

}  // namespace

ChiamaFrm::ChiamaFrm(QWidget* parent, Platform& platform, const QString& numero, const std::string& configModem,
                     MembriChiamata& membri)
    : ProgramDialog(parent), platform_(platform), numero_(numero), configModem_(configModem), membri_(membri) {
  setObjectName(QStringLiteral("ChiamaFrm"));
  setWindowTitle(QStringLiteral("Chiamata Telefonica"));
  // A tool window: narrow caption, no system menu, no close button, no
  // taskbar entry.
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(px(3150), px(1575));
  buildControls();
  Form_Load();
  EsciCmd->setFocus();
}

void ChiamaFrm::buildControls() {
  DeskLbl = new CaptionLabel(QStringLiteral("Numero da Chiamare"), this);
  DeskLbl->setObjectName(QStringLiteral("DeskLbl"));
  place(DeskLbl, 120, 105, 2295, 255);

  ChiamaLbl = new QLabel(this);
  ChiamaLbl->setObjectName(QStringLiteral("ChiamaLbl"));
  place(ChiamaLbl, 120, 360, 2295, 330);
  // The system's window background (the white of a text box), as the port
  // label of the settings dialog.
  ChiamaLbl->setStyleSheet(QStringLiteral("QLabel { background-color: palette(base); border: 1px solid black; }"));
  ChiamaLbl->setAlignment(Qt::AlignCenter);
  ChiamaLbl->setFont(fontCourier(9.75));

  TeleImg = new QLabel(this);
  TeleImg->setObjectName(QStringLiteral("TeleImg"));
  TeleImg->setAccessibleName(QStringLiteral("Chiamata telefonica"));
  place(TeleImg, 2520, 165, 480, 480);

  // Made first: the tab order runs from "&Chiudi" to "Conversazione".
  EsciCmd = new QPushButton(QStringLiteral("&Chiudi"), this);
  EsciCmd->setObjectName(QStringLiteral("EsciCmd"));
  place(EsciCmd, 1680, 960, 1335, 435);
  connect(EsciCmd, &QPushButton::clicked, this, [this] { EsciCmd_Click(); });

  AnnullaCmd = new QPushButton(QStringLiteral("Conversazione"), this);
  AnnullaCmd->setObjectName(QStringLiteral("AnnullaCmd"));
  place(AnnullaCmd, 120, 960, 1335, 435);
  connect(AnnullaCmd, &QPushButton::clicked, this, [this] { AnnullaCmd_Click(); });

  setTabOrder(EsciCmd, AnnullaCmd);
}

void ChiamaFrm::Form_Load() {
  CentraForm(this);
  TeleImg->setPixmap(resourcePixmap(21, QSize(px(480), px(480))));
  LeggiConfigModem();
  membri().Numero = toAnsi(numero_);
}

void ChiamaFrm::Form_Activate() {
  ChiamaLbl->setText(fromAnsi(membri().Numero));
  ChiamaNumero();
}

void ChiamaFrm::AnnullaCmd_Click() { Riaggancia(); }

void ChiamaFrm::EsciCmd_Click() { close(); }

void ChiamaFrm::done(int r) {
  // close() reaches here through closeEvent and reject(); accept() and
  // reject() directly. The guard keeps a nested call from hanging up twice.
  if (isVisible() && !chiusura_) {
    chiusura_ = true;
    Form_Unload();
    QDialog::done(r);
    chiusura_ = false;
    return;
  }
  QDialog::done(r);
}

void ChiamaFrm::Form_Unload() { Riaggancia(); }

void ChiamaFrm::LeggiConfigModem() {
  modem::Settings s = settingsOf(membri());
  modem::readConfig(configModem_, s);
  membri().TipoSelezione = s.TipoSelezione;
  membri().Porta = s.Porta;
  membri().ComandiAgg = s.ComandiAgg;
}

void ChiamaFrm::ChiamaNumero() {
  send(modem::dialCommand(settingsOf(membri()), membri().Numero), QStringLiteral("Sub ChiamaNumero"));
}

void ChiamaFrm::Riaggancia() { send(modem::hangUpCommand(settingsOf(membri())), QStringLiteral("Sub Riaggancia")); }

void ChiamaFrm::send(const std::string& bytes, const QString& caption) {
  // No port digit decoded yet: there is no device to open.
  const std::optional<Error> e = membri().Porta.empty() ? std::optional<Error>(makeError(errs::BadFileName))
                                                        : platform_.writeSerial(membri().Porta, bytes);
  if (e) showError(platform_, this, *e, caption);
}

/*
 * Asks which records to take and what to do with them. The purpose passed to the constructor
 * decides which action buttons exist, and each button goes through choose(), which stores the
 * answer before closing. The caller runs the dialog, then reads choice() and filter(). The radio
 * buttons keep their state between showings, while choice_ is reset at each one.
 */
#include "forms/PrintOptionsDialog.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

PrintOptionsDialog::PrintOptionsDialog(Purpose purpose, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("PrintOptionsDialog"));
  setWindowTitle(purpose == Purpose::Print ? QStringLiteral("Stampa") : QStringLiteral("Esporta PDF"));
  auto* group = new QGroupBox(QStringLiteral("Nominativi:"), this);
  allRecords = new QRadioButton(QStringLiteral("&Tutto l'archivio"), group);
  allRecords->setObjectName(QStringLiteral("allRecords"));
  customersOnly = new QRadioButton(QStringLiteral("Solo i &clienti"), group);
  customersOnly->setObjectName(QStringLiteral("customersOnly"));
  suppliersOnly = new QRadioButton(QStringLiteral("Solo i &fornitori"), group);
  suppliersOnly->setObjectName(QStringLiteral("suppliersOnly"));
  allRecords->setChecked(true);
  auto* inside = new QVBoxLayout(group);
  for (auto* r : {allRecords, customersOnly, suppliersOnly}) inside->addWidget(r);

  auto* buttons = new QDialogButtonBox(this);
  // ActionRole buttons do not close the dialog by themselves, so each click is wired to choose()
  // with its own value.
  auto add = [&](const QString& text, const char* name, Choice c, bool isDefault) {
    QPushButton* b = buttons->addButton(text, QDialogButtonBox::ActionRole);
    b->setObjectName(QString::fromLatin1(name));
    b->setDefault(isDefault);
    connect(b, &QPushButton::clicked, this, [this, c] { choose(c); });
  };
  if (purpose == Purpose::Print) {
    add(QStringLiteral("&Anteprima"), "previewButton", Choice::Preview, false);
    add(QStringLiteral("&Stampa..."), "printButton", Choice::Print, true);
  } else {
    add(QStringLiteral("&Esporta..."), "exportButton", Choice::Export, true);
  }
  add(QStringLiteral("Annulla"), "cancelButton", Choice::Cancel, false);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addWidget(buttons);
  // Comes last because sizeHint() needs the finished layout.
  setFixedSize(sizeHint());
}

// The fall-through is All, which is also what the constructor checks first.
printlayout::Filter PrintOptionsDialog::filter() const {
  if (customersOnly->isChecked()) return printlayout::Filter::Customers;
  if (suppliersOnly->isChecked()) return printlayout::Filter::Suppliers;
  return printlayout::Filter::All;
}

// Closing with Esc or the title bar never reaches choose(), so without this reset a reopened
// dialog would still report the earlier Preview.
void PrintOptionsDialog::showEvent(QShowEvent* e) {
  choice_ = Choice::Cancel;
  QDialog::showEvent(e);
}

void PrintOptionsDialog::choose(Choice c) {
  choice_ = c;
  if (c == Choice::Cancel)
    reject();
  else
    accept();
}

#pragma once
// The small window before printing or exporting: which records (all, only
// customers, only suppliers) and what to do with them.
#include <QDialog>

#include "model/PrintLayout.h"

class QRadioButton;

class PrintOptionsDialog : public QDialog {
  Q_OBJECT
 public:
  enum class Purpose { Print, Pdf };
  enum class Choice { Cancel, Preview, Print, Export };

  PrintOptionsDialog(Purpose purpose, QWidget* parent = nullptr);

  Choice choice() const { return choice_; }
  printlayout::Filter filter() const;

  QRadioButton* allRecords = nullptr;
  QRadioButton* customersOnly = nullptr;
  QRadioButton* suppliersOnly = nullptr;

 protected:
  // Shown again (after the preview), it starts with no choice made.
  void showEvent(QShowEvent* e) override;

 private:
  void choose(Choice c);

  Choice choice_ = Choice::Cancel;
};

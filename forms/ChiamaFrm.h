#pragma once
#include <QDialog>

class RubricaFrm;

class ChiamaFrm : public QDialog {
  Q_OBJECT
 public:
  explicit ChiamaFrm(RubricaFrm& main);

 private:
  RubricaFrm& main_;
};

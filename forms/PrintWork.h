#pragma once
// The rendering of a print or a PDF on a worker thread, so the window keeps
// repainting and answering meanwhile. A small window-modal progress window
// says what is under way (no nested event loop: it is only shown); the
// outcome is handed over on the window's thread.
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "model/Error.h"

class QProgressDialog;
class QThread;
class QWidget;

class PrintWork : public QObject {
  Q_OBJECT
 public:
  using Render = std::function<std::optional<Error>()>;    // on the worker
  using Done = std::function<void(std::optional<Error>)>;  // on the window's thread

  // `interruptible`: the progress window offers "Interrompi", which drops
  // the outcome (nothing is written) and never calls `done`. The work is a
  // child of `parent` named "PrintWork" until it has ended.
  static PrintWork* start(QWidget* parent, const QString& caption, const QString& label, bool interruptible,
                          Render render, Done done);
  // Waits for the worker: its render holds data of the job.
  ~PrintWork() override;

 signals:
  void ended();

 private:
  explicit PrintWork(QWidget* parent);
  void finish();

  QThread* thread_ = nullptr;
  QProgressDialog* progress_ = nullptr;
  Done done_;
  std::optional<Error> outcome_;
  bool dropped_ = false;
};

/*
 * Runs a render callback on its own thread and reports back on the window's. The worker writes
 * outcome_ and finish() reads it only after the thread has ended, so no lock is needed; dropped_
 * is touched on the window's thread alone.
 */
#include "forms/PrintWork.h"

#include <QProgressDialog>
#include <QThread>
#include <QWidget>

PrintWork::PrintWork(QWidget* parent) : QObject(parent) { setObjectName(QStringLiteral("PrintWork")); }

// Matters when the parent is destroyed during a render: the worker still writes to this object,
// and a running QThread must not be deleted.
PrintWork::~PrintWork() {
  if (!thread_) return;
  thread_->wait();
  delete thread_;
}

PrintWork* PrintWork::start(QWidget* parent, const QString& caption, const QString& label, bool interruptible,
                            Render render, Done done) {
  auto* work = new PrintWork(parent);
  work->done_ = std::move(done);
  work->progress_ = new QProgressDialog(label, interruptible ? QStringLiteral("Inte&rrompi") : QString(), 0, 0, parent);
  work->progress_->setObjectName(QStringLiteral("PrintProgress"));
  work->progress_->setWindowTitle(caption);
  work->progress_->setWindowModality(Qt::WindowModal);
  work->progress_->setMinimumDuration(300);
  work->progress_->setAutoReset(false);
  work->progress_->setAutoClose(false);
  if (!interruptible) work->progress_->setCancelButton(nullptr);
  // The render itself cannot stop part-way; its outcome is dropped instead.
  connect(work->progress_, &QProgressDialog::canceled, work, [work] {
    work->dropped_ = true;
    work->progress_->hide();
  });
  work->thread_ = QThread::create([work, render = std::move(render)] { work->outcome_ = render(); });
  // Queued: finish() runs on the window's thread once the render returned.
  connect(work->thread_, &QThread::finished, work, &PrintWork::finish, Qt::QueuedConnection);
  work->thread_->start();
  return work;
}

// Deletion comes last, so done_ and the receivers of ended() still find the object alive. ended()
// is emitted for a dropped outcome too.
void PrintWork::finish() {
  progress_->hide();
  progress_->deleteLater();
  if (!dropped_ && done_) done_(outcome_);
  emit ended();
  deleteLater();
}

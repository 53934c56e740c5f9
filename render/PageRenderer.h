#pragma once
// The pages of a printed archive list on any paged device: a printer, the
// print preview or a PDF. Needs a GUI application for its fonts, no window.
#include <QByteArray>
#include <QDate>
#include <QString>
#include <optional>
#include <vector>

#include "model/Error.h"
#include "model/PrintLayout.h"
#include "model/Record.h"

class QPagedPaintDevice;

struct PrintJob {
  RecordTable records;
  std::vector<std::size_t> rows;  // positions in records, in print order
  printlayout::Letterhead letterhead;
  QString archiveName;  // "Rubrica Due", with the filter when there is one
  QDate date;
};

// The job for a loaded table: the filter's records sorted by name, the
// letterhead of the settings lines, today's date.
PrintJob makePrintJob(const RecordTable& table, printlayout::Filter filter, const settings::Lines& settingsLines,
                      const QString& archiveName);

// A4 portrait, 15 mm margins or the device's own minimum where larger.
void prepareDevice(QPagedPaintDevice& device);

// Pages the job takes on the device as it is set up now.
std::size_t pageCount(QPagedPaintDevice& device, const PrintJob& job);

// Paints the job's pages from..to (from 1; 0 and 0 for all). A device that
// cannot start gives error 68, one that fails part-way 57; a printer is then
// told to drop the job.
std::optional<Error> renderJob(QPagedPaintDevice& device, const PrintJob& job, int fromPage = 0, int toPage = 0);

// The whole job as the bytes of a PDF file.
std::optional<Error> pdfBytes(const PrintJob& job, QByteArray& out);
// The same pages painted through Qt's PDF engine, as a printer gets them.
std::optional<Error> paintedPdfBytes(const PrintJob& job, QByteArray& out);

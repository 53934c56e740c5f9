#pragma once
// A PDF read back by poppler's tools (pdftotext, pdfinfo), nobody's code here,
// and the sample archive and letterhead the print tests share.
#include <QList>
#include <QString>
#include <QStringList>
#include <string>

#include "model/Record.h"

struct PdfWord {
  QString text;
  int page = 0;  // from 1
  double xMin = 0, xMax = 0, yMin = 0;
};

struct PdfFile {
  QString path;
  QString layoutText() const;    // pdftotext -layout
  int pages() const;             // pdfinfo
  QList<PdfWord> words() const;  // pdftotext -bbox
  double pageWidth() const;
  // The words on the same page and height as the first word `first`, from it to `last`.
  bool lineSpan(const QString& first, const QString& last, int page, double& xMin, double& xMax) const;
};

// Whether the layout text holds each name exactly once, in this order; the
// first fault in `why`.
bool namesInOrder(const QString& text, const QStringList& names, QString& why);

// 150 records, in an order unlike the alphabet: ten base names (accents,
// apostrophes, lower case) times 01..15; every third a supplier.
RecordTable sampleArchive();
// The names in the Italian order, all or only customers or suppliers.
enum class Kind { All, Customers, Suppliers };
QStringList sampleNames(Kind kind);

// Settings lines 1 to 11 with a one-word letterhead and this line 9.
std::string sampleSettings(const std::string& line9);

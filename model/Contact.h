#pragma once
// A contact as the exchange formats carry it, and the way between a contact
// and an archive record: export takes the texts as the windows show them,
// import fits them into the fields as pasted text would go.
#include <cstddef>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "model/Record.h"

struct Contact {
  // UTF-8 texts.
  std::string name, street, postalCode, city, region, phone, mobile, email, web;
  bool dialMobile = false;  // the call dials the fax/mobile number
  bool supplier = false;
};

namespace contact {

// An Italian mobile number: a 3 first, after any blanks, "+39" or "0039".
bool isMobileNumber(const std::string& number);

// "Fornitore" or "Supplier" (any case) names a supplier.
bool namesSupplier(const std::string& category);

// What an import will add to the archive, and what it leaves out.
struct ImportPlan {
  RecordTable records;                      // to be appended, in file order
  std::size_t alreadyPresent = 0;           // same name and telephone as a record of the archive
  std::size_t withoutName = 0;              // neither a name nor a number
  std::size_t cut = 0;                      // records with some text cut to its field's width
  std::size_t leftOut = 0;                  // beyond the archive's limit
  std::vector<std::string> ignoredColumns;  // UTF-8, for the report
};

// Takes each contact as a reader hands it over, with the offset reached in
// the file; false stops the reading.
using Sink = std::function<bool(const Contact& c, std::size_t offset)>;

// Called every so often with (done, total); false stops the work.
using Progress = std::function<bool(std::size_t done, std::size_t total)>;

// Builds the plan one contact at a time, as a reader hands them over.
class Planner {
 public:
  Planner(const RecordTable& archive, ImportPlan& plan);
  void add(const Contact& c);

 private:
  ImportPlan& plan_;
  std::unordered_set<std::string> present_;
  std::size_t room_;
  std::string key_;
};

// The plan for appending `contacts` to `archive`; false when stopped.
bool planImport(const RecordTable& archive, const std::vector<Contact>& contacts, ImportPlan& plan,
                const Progress& progress = nullptr);

// One contact as a record; `wasCut` tells whether some text did not fit.
RecordRubrica toRecord(const Contact& c, bool& wasCut);

}  // namespace contact

#pragma once
// A contact as the exchange formats carry it, and the way between a contact
// and an archive record: export takes the texts as the windows show them,
// import fits them into the fields as pasted text would go.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "model/Record.h"

struct Contact {
  // UTF-8 texts. `name` is a person's name (family name first) or what the
  // file gives as the display name; `organisation` stands in when it is empty.
  std::string name, organisation, street, postalCode, city, region, phone, mobile, email, web;
  bool dialMobile = false;  // the call dials the fax/mobile number
  bool supplier = false;
};

// The same texts as views, as a reader hands them over without copying
// them: into the file's bytes or the reader's own room, valid while the
// sink that takes them runs.
struct ContactView {
  std::string_view name, organisation, street, postalCode, city, region, phone, mobile, email, web;
  bool dialMobile = false;
  bool supplier = false;
};

namespace contact {

// Views of the contact's texts.
ContactView viewOf(const Contact& c);
// A contact holding copies of the texts.
void assign(Contact& c, const ContactView& v);

// An Italian mobile number: a 3 first, after any blanks, "+39" or "0039".
bool isMobileNumber(const std::string& number);

// "Fornitore", "Fornitori", "Supplier(s)", "Vendor(s)" (any case) name a supplier.
bool namesSupplier(std::string_view category);
// "Cliente", "Clienti", "Customer(s)" (any case) name a customer.
bool namesCustomer(std::string_view category);

// What an import will add to the archive, and what it leaves out.
struct ImportPlan {
  RecordTable records;                      // to be appended, in file order
  std::size_t alreadyPresent = 0;           // same name and telephone as a record of the archive
  std::size_t duplicates = 0;               // the same name and telephone earlier in the file
  std::size_t withoutName = 0;              // no name, organisation, e-mail or number at all
  std::size_t namedAfterOther = 0;          // no name: named after the organisation, e-mail or number
  std::size_t cut = 0;                      // records with some text cut to its field's width
  std::size_t leftOut = 0;                  // beyond the archive's limit
  std::vector<std::string> ignoredColumns;  // UTF-8, for the report
  // "NAME (number as given)" for every number cut, "NAME (province as given)"
  // for every province that is no known name or code; UTF-8, for the report.
  std::vector<std::string> cutNumbers, unknownProvinces;
};

// Takes each contact as a reader hands it over, with the offset reached in
// the file; false stops the reading.
using Sink = std::function<bool(const Contact& c, std::size_t offset)>;
using ViewSink = std::function<bool(const ContactView& c, std::size_t offset)>;

// Called every so often with (done, total); false stops the work.
using Progress = std::function<bool(std::size_t done, std::size_t total)>;

// Builds the plan one contact at a time, as a reader hands them over.
class Planner {
 public:
  Planner(const RecordTable& archive, ImportPlan& plan);
  void add(const Contact& c);
  void add(const ContactView& c);

 private:
  // Records by the hash of their name and telephone, each with its place in
  // its table; the texts themselves are compared in the records, never copied.
  // Open addressing in one flat array: no allocation per record, one probe
  // mostly, no division.
  class Index {
   public:
    void reserve(std::size_t records);
    void add(std::size_t hash, std::size_t place);
    bool holds(std::size_t hash, const RecordTable& table, const RecordRubrica& r) const;

   private:
    void put(std::uint32_t high, std::uint32_t placePlusOne);
    struct Slot {
      std::uint32_t hash = 0;   // the hash's high bits, which choose the slot too
      std::uint32_t place = 0;  // the record's place plus one; 0 for a free slot
    };
    std::vector<Slot> slots_;
    std::size_t used_ = 0;
  };

  const RecordTable& archive_;
  ImportPlan& plan_;
  Index present_, added_;
  std::size_t room_;
};

// The plan for appending `contacts` to `archive`; false when stopped.
bool planImport(const RecordTable& archive, const std::vector<Contact>& contacts, ImportPlan& plan,
                const Progress& progress = nullptr);

// What fitting a contact into a record had to do.
struct Fitting {
  bool cut = false;              // some text did not fit its field
  bool numberCut = false;        // a telephone number among them
  bool provinceUnknown = false;  // the province was left empty
  bool nameBorrowed = false;     // named after the organisation, e-mail or number
};

// One contact as a record; `wasCut` tells whether some text did not fit.
RecordRubrica toRecord(const Contact& c, bool& wasCut);
RecordRubrica toRecord(const Contact& c, Fitting& fitting);
RecordRubrica toRecord(const ContactView& c, Fitting& fitting);

// "NAME (number as given)" for each of the contact's numbers too long for
// its field even once fitted, `r` being the contact's record.
void noteCutNumbers(const Contact& c, const RecordRubrica& r, std::vector<std::string>& out);
void noteCutNumbers(const ContactView& c, const RecordRubrica& r, std::vector<std::string>& out);

// The bytes a field gets for this text from another program (UTF-8), as the
// import and the sync put it there: numbers fitted, provinces as codes,
// upper-cased where the typing filter upper-cases, trimmed, cut, blank-filled.
std::string fieldBytes(Field f, std::string_view utf8Text);

}  // namespace contact

/*
 * Draws a document by passing its tables and arrays to the StPdf function of libinvpdf.so.
 * DrawDocument removes the old output file, gets the entry point, flattens each table to text with
 * Marshalled and fills an InvPdfCall. That structure holds bare pointers into the Marshalled
 * objects, the request and the global folders, so all of them must stay unchanged until StPdf
 * returns.
 */
#include "documents/print/invoice_library.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "base/globals.h"
#include "documents/print/work_tables.h"
#include "invpdf/invpdf.h"
#include "platform/os/library.h"
#include "platform/rt/number.h"

namespace documents {

namespace {

using StPdfFn = int (*)(const InvPdfCall*, char*, int);

// The library stays open for the whole run once loaded.
StPdfFn Entry(std::string* error) {
  static os::SharedLibrary library;
  static StPdfFn entry = nullptr;
  if (entry != nullptr) return entry;
  const std::string path = shell::Glob().installFolder + "libinvpdf.so";
  // A failed load is tried again at the next call; when only the symbol was missing, the open
  // library is kept and just the lookup repeats.
  if (!library.IsOpen() && !library.Open(path)) {
    *error = "Impossibile caricare la libreria di stampa dei documenti\r" + path + "\r" + library.Error();
    return nullptr;
  }
  entry = reinterpret_cast<StPdfFn>(library.Symbol("StPdf"));
  if (entry == nullptr) *error = "La libreria di stampa dei documenti\r" + path + "\rnon è valida (manca StPdf).";
  return entry;
}

// A table's records as the library takes them: every value as text.
struct Marshalled {
  std::vector<std::string> names;
  std::string types;
  // Record after record in one flat list: with 3 fields, the second field of the second record is
  // values[1 * 3 + 1], that is values[4].
  std::vector<std::string> values;
  std::vector<const char*> namePtrs;
  std::vector<const char*> valuePtrs;
  int records = 0;

  // Appends to the vectors, so call it once per object.
  void Load(db::DbServer& table) {
    for (const auto& f : table.Fields()) {
      names.push_back(f.name);
      types.push_back(f.type);
    }
    for (table.GoTop(); !table.Eof(); table.Skip()) {
      for (size_t i = 0; i < names.size(); ++i) {
        // FieldGet counts fields from 1, Fields() from 0.
        const db::Value v = table.FieldGet(static_cast<int>(i) + 1);
        const auto& spec = table.Fields()[i];
        if (const auto* s = std::get_if<std::string>(&v)) {
          values.push_back(*s);
        } else if (const auto* d = std::get_if<double>(&v)) {
          // Uses the field's own number of decimals.
          values.push_back(rt::FormatFixed(*d, spec.dec));
        } else if (const auto* dt = std::get_if<rt::Date>(&v)) {
          values.push_back(rt::DTOS(*dt));
        } else if (const auto* b = std::get_if<bool>(&v)) {
          values.push_back(*b ? "T" : "F");
        } else {
          // A value of another type still takes its place as empty text; skipping it would shift
          // all later values by one field.
          values.emplace_back();
        }
      }
      ++records;
    }
    table.GoTop();
    // Pointers are collected only after the last push_back, since a growing vector moves its
    // strings and would leave earlier pointers dangling.
    for (const auto& n : names) namePtrs.push_back(n.c_str());
    for (const auto& v : values) valuePtrs.push_back(v.c_str());
  }

  // Lends pointers without copying, so the view is good only while this object lives unchanged.
  InvPdfTable View() const {
    return InvPdfTable{static_cast<int>(names.size()), namePtrs.data(), types.c_str(), records, valuePtrs.data()};
  }
};

}  // namespace

bool DrawDocument(const DrawRequest& request, S_FATT& header, S_FATT_C& rows, S_IVA_F& vat, std::string* error) {
  // No older file of the name may pass for this drawing, whatever happens.
  std::remove(request.outputFile.c_str());
  const StPdfFn entry = Entry(error);
  if (entry == nullptr) return false;
  // Declared at function level so that they outlive the call to the library.
  Marshalled h, r, v;
  h.Load(header);
  r.Load(rows);
  v.Load(vat);
  InvPdfCall call{};
  call.version = INVPDF_CALL_VERSION;
  call.outputFile = request.outputFile.c_str();
  call.fontFolder = shell::Glob().installFolder.c_str();
  call.pictureFolder = shell::Glob().programFolder.c_str();
  call.header = h.View();
  call.rows = r.View();
  call.vat = v.View();
  for (size_t i = 0; i < 12; ++i) call.company[i] = request.company[i].c_str();
  for (size_t i = 0; i < 14; ++i) call.layout[i] = request.layout[i].c_str();
  for (size_t i = 0; i < 7; ++i) call.document[i] = request.document[i].c_str();
  for (size_t i = 0; i < 4; ++i) call.switches[i] = request.switches[i];
  for (size_t i = 0; i < 4; ++i) call.declaration[i] = request.declaration[i].c_str();
  // Zero-filled, so the error text is merely empty if the library writes no message.
  char message[1024] = {0};
  // Zero means success; any other result is a failure, explained in `message`.
  if (entry(&call, message, sizeof message) != 0) {
    *error = std::string("MDPDF error: ") + message;
    return false;
  }
  return true;
}

}  // namespace documents

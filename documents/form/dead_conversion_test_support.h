// Test helper: a conversion left half done by a program that has ended, as
// the roads that work on documents meet it, and the books it moved read
// back from disk.
#ifndef ZUBO_DOCUMENTS_FORM_DEAD_CONVERSION_TEST_SUPPORT_H_
#define ZUBO_DOCUMENTS_FORM_DEAD_CONVERSION_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "data/datatable.h"
#include "documents/form/conversion_note.h"
#include "documents/store/movidoc.h"
#include "platform/rt/text.h"
#include "platform/testing/processes.h"
#include "shell/guses.h"

namespace documents::form::testsupport {

// What a conversion moves, read from disk: the live headers with their state
// and links, the live lines with their chain fields, the items' stock and
// sales statistics.
inline std::string ConversionBooks() {
  std::ostringstream out;
  auto headers = data::OpenTable("MOVIDOC", {}, true, true);
  for (headers->GoTop(); !headers->Eof(); headers->Skip()) {
    if (headers->Deleted()) continue;
    out << "H " << headers->RecNo() << " " << headers->Text("CAUSALE") << " " << rt::AllTrim(headers->Text("STATO"))
        << " " << rt::AllTrim(headers->Text("NUMPROT")) << "|" << rt::AllTrim(headers->Text("IDENTIPROT")) << "\n";
  }
  auto lines = data::OpenTable("GIORMAG", {}, true, true);
  for (lines->GoTop(); !lines->Eof(); lines->Skip()) {
    if (lines->Deleted()) continue;
    out << "L " << lines->RecNo() << " " << rt::AllTrim(lines->Text("CODICE")) << " " << lines->Num("QTA");
    for (const char* f : {"OPROT", "DPROT"}) out << " " << f << "=" << rt::AllTrim(lines->Text(f));
    out << "\n";
  }
  auto items = data::OpenTable("ITEMS", {}, true, true);
  for (items->GoTop(); !items->Eof(); items->Skip()) {
    if (items->Deleted()) continue;
    out << "I " << rt::AllTrim(items->Text("CODICE"));
    for (const char* f : {"GIACENZA", "QTA_PRE", "QTA_VEND", "TOT_VEND"}) out << " " << f << "=" << items->Num(f);
    out << "\n";
  }
  return out.str();
}

// A stored sales order of 3 pieces of an item with 20 in stock, committed,
// turned into a DDT by another program that ended before its final save:
// its note names that program, and the order marked done, the DDT's header
// appended, the order's line chained to it and the item's stock and
// statistics moved are noted and on disk. The order's header record;
// `before` takes the books as they stood before the conversion.
inline uint32_t LeaveDeadConversion(std::string* before) {
  uint32_t item = 0, order = 0, line = 0;
  {
    auto items = data::OpenTable("ITEMS");
    EXPECT_TRUE(items->Append() && items->PutText("CODICE", "CONVERTITO") && items->PutText("TIPO", "I") &&
                items->PutNum("GIACENZA", 20) && items->PutNum("QTA_PRE", 3) && items->Commit());
    items->Unlock();
    item = items->RecNo();
    auto headers = data::OpenTable("MOVIDOC");
    EXPECT_TRUE(headers->Append() && headers->PutText("NUMPROT", ProtocolKey("901")) &&
                headers->PutText("CAUSALE", "BVO") && headers->PutText("NOME", "ROSSI SPA") &&
                headers->PutText("STATO", "R") && headers->Commit());
    headers->Unlock();
    order = headers->RecNo();
    auto lines = data::OpenTable("GIORMAG");
    EXPECT_TRUE(lines->Append() && lines->PutText("OPROT", ProtocolKey("901")) &&
                lines->PutText("CODICE", "CONVERTITO") && lines->PutNum("QTA", 3) && lines->Commit());
    lines->Unlock();
    line = lines->RecNo();
  }
  *before = ConversionBooks();
  const std::vector<int> status = testing_support::RunTogether(1, [&](int) {
    auto headers = data::OpenTable("MOVIDOC");
    auto lines = data::OpenTable("GIORMAG");
    auto items = data::OpenTable("ITEMS");
    ConversionNote note;
    note.source = order;
    note.owner = shell::SessionIdentity();
    note.stato = "R";
    note.causale = "BVD";
    note.group = ProtocolKey("901");
    note.headersBefore = headers->LastRec();
    note.chainField = "DPROT";
    note.lines = {{line, ""}};
    if (!WriteConversionNote(note)) return 1;
    const ConversionWrites noted(order);
    if (!noted.Noting()) return 2;
    bool ok = headers->GoTo(order) && headers->RLock() && headers->PutText("STATO", "E") &&
              headers->PutText("IDENTIPROT", ProtocolKey("901")) && headers->Commit();
    headers->Unlock();
    ok = ok && headers->Append() && headers->PutText("NUMPROT", ProtocolKey("902")) &&
         headers->PutText("CAUSALE", "BVD") && headers->PutText("NOME", "ROSSI SPA") &&
         headers->PutText("IDENTIPROT", ProtocolKey("901")) && headers->Commit();
    headers->Unlock();
    ok = ok && NoteConversionMade(order, headers->RecNo());
    ok = ok && lines->GoTo(line) && lines->RLock() && lines->PutText("DPROT", ProtocolKey("902")) && lines->Commit();
    lines->Unlock();
    ok = ok && items->GoTo(item) && items->RLock() && items->PutNum("GIACENZA", 17) && items->PutNum("QTA_PRE", 0) &&
         items->PutNum("QTA_VEND", 3) && items->PutNum("TOT_VEND", 15) && items->Commit();
    items->Unlock();
    return ok && !noted.Failed() ? 0 : 3;
  });
  EXPECT_EQ(status, std::vector<int>{0});
  EXPECT_TRUE(ConversionNoteOf(order)) << "the conversion left noted";
  EXPECT_NE(ConversionBooks(), *before) << "the conversion's writes on disk";
  return order;
}

}  // namespace documents::form::testsupport

#endif  // ZUBO_DOCUMENTS_FORM_DEAD_CONVERSION_TEST_SUPPORT_H_

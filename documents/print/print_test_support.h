// Test helpers of document printing: a working year with the tables a print
// reads, a customer, VAT codes, and documents with their lines.
#pragma once

#include <unistd.h>

#include <array>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "base/globals.h"
#include "documents/store/store_test_support.h"

namespace documents::testsupport {

// Gives a print test its stored surroundings and two helpers that write straight into the tables.
// Tests call AddDoc first and then AddDocLine with the same protocol, since that key is what joins
// lines to their header.
class PrintTest : public StoreTest {
 protected:
  void SetUp() override {
    MakeYear({"MOVIDOC", "GIORMAG", "EXTRIG", "SPED", "ANAGRAFI", "ANACON", "IVA", "PAGAMEN", "BANKT", "ITEMS",
              "CODMERC", "DOC", "NPRO", "COPA", "LOCK", "S_FATT", "S_FATT_C", "S_IVA_F"});
    MakeCounters();
    // Sets the install folder to the one holding the test program. readlink adds no end mark, so
    // the text is cut by the returned length; "/build/t/prdoc_test" gives "/build/t/", and a
    // failed call gives an empty folder because npos + 1 is 0.
    std::array<char, 4096> buf{};
    const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    const std::string exe(buf.data(), n > 0 ? static_cast<size_t>(n) : 0);
    shell::Glob().installFolder = exe.substr(0, exe.rfind('/') + 1);
    shell::Glob().companyName = "Vetreria Rossi S.r.l.";
    shell::Glob().companyVat = "IT01234567890";
    std::filesystem::create_directories(folders_.year + "doc");
    Add("IVA", {{"COD_IVA", T("22")}, {"ALIQUOTA", N(22)}, {"DESCRIZ", T("Iva 22%")}});
    Add("IVA", {{"COD_IVA", T("10")}, {"ALIQUOTA", N(10)}, {"DESCRIZ", T("Iva 10%")}});
    // A code with rate 0 also carries its NAT value, which the two taxed codes go without.
    Add("IVA", {{"COD_IVA", T("E15")}, {"ALIQUOTA", N(0)}, {"DESCRIZ", T("Esente art.15")}, {"NAT", T("N1")}});
    Add("ANAGRAFI", {{"NOME", T("BIANCHI")}, {"RAGSOC", T("Bianchi [nota interna] S.p.A.")},
                     {"INDIRIZZO", T("Via Verdi 3")}, {"CAP", T("10100")}, {"CITTA", T("Torino")},
                     {"PROV", T("TO")}, {"PIVA_N", T("IT")}, {"PIVA", T("09876543217")}});
  }
  // A document header; its record number.
  static uint32_t AddDoc(std::string_view protocol, std::string_view causale, std::string_view number,
                         Fields more = {}) {
    const uint32_t recno = Add("MOVIDOC", {{"NUMPROT", T(ProtocolKey(protocol))},
                                           {"CAUSALE", T(causale)},
                                           {"NUMDOC", T(number)},
                                           {"NOME", T("BIANCHI")},
                                           {"DATADOC", db::Value(rt::Date::FromYmd(2024, 3, 10))},
                                           {"DATAPROT", db::Value(rt::Date::FromYmd(2024, 3, 10))}});
    // The extra fields are put into the stored record under its lock, after the defaults, so a
    // field named in both ends with the value from `more`. A field that cannot be written is named
    // in the failure.
    const auto t = data::OpenTable("MOVIDOC");
    t->GoTo(recno);
    EXPECT_TRUE(t->RLock());
    for (const auto& [field, value] : more) EXPECT_TRUE(t->FieldPut(field, value)) << field;
    EXPECT_TRUE(t->Commit());
    t->Unlock();
    return recno;
  }
  // A line of an invoice or credit note (`chain` FPROT or NPROT) or of a
  // DDT (DPROT) or order (OPROT).
  using FieldList = std::vector<std::pair<const char*, db::Value>>;
  // `chain` is the name of the field that receives the protocol key, so one helper serves the
  // different document types.
  static uint32_t AddDocLine(std::string_view chain, std::string_view protocol, const FieldList& fields) {
    const auto t = data::OpenTable("GIORMAG");
    EXPECT_TRUE(t->Append());
    for (const auto& [field, value] : fields) EXPECT_TRUE(t->FieldPut(field, value)) << field;
    EXPECT_TRUE(t->PutText(chain, ProtocolKey(protocol)));
    // The key is the protocol key plus the record number right-aligned in 5, so record 12 adds "
    // 12" and two lines of one document never share it. The record must be appended first, as its
    // number is needed here.
    EXPECT_TRUE(t->PutText("NEXTRIG", ProtocolKey(protocol) + rt::PadL(std::to_string(t->RecNo()), 5)));
    EXPECT_TRUE(t->Commit());
    t->Unlock();
    return t->RecNo();
  }
};

}  // namespace documents::testsupport

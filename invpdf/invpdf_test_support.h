// A document for the library's tests: the three work tables as name/value
// records in the work tables' field order, turned into an InvPdfCall.
#pragma once

#include <unistd.h>

#include <array>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "invpdf/invpdf.h"

namespace invpdf_test {

inline const std::vector<std::string> kHeaderFields = {
    "NUMPROT", "DATAPROT", "NUMDOC",  "DATADOC",  "NM",        "RAG_SOC", "INDIRIZZO", "CAP",     "CITTA",
    "PROV",    "PIVAN",    "PIVA",    "CF",       "DESTINAT",  "D_INDIRIZZ", "D_CAP",  "D_CITTA", "D_PROV",
    "IMPORTO", "IMPORTO_S", "IVA_S",  "SCONTO",   "COSTOT",    "MATER",   "COSTO",     "NOCOS",   "CONOCOS",
    "SPESE",   "COSPE",    "FMAG",    "PAGAMENTO", "BANCA",    "AGENZIA", "DATA_TRA",  "ORA_TRA", "N_COLLI",
    "ASPETTO", "PESO",     "NOTE",    "STATO",    "DPAG",      "VETT",    "LDSCO",     "INFOC",   "NPROGPA",
    "CODPA",   "SPAY",     "TPAGPA",  "MPAGPA",   "IBANPA",    "TIPOF"};
inline const std::vector<std::string> kRowFields = {
    "NUMPROT", "DDT_NUM", "DDT_DATA", "CODICE", "DESCRIZ", "TIPO",    "COD_FOR", "UNITA",  "QTA",
    "COSTO_C", "COSTO_S", "PREZZO",   "SCONTOR", "NSCONTO", "COD_IVA", "ALI_IVA", "SCONTO", "M",
    "N_REC",   "OPER",    "PAG",      "ORDEA",  "NPROT2",  "NDOC2",   "DATA2",   "DESCRC", "PREZZPA",
    "QTAPA",   "CIVAPA",  "IVAPA",    "IVANAT", "IVADES",  "NRI"};
inline const std::vector<std::string> kVatFields = {"NUMPROT", "COD_IVA", "DESCRIZ", "ALI_IVA",
                                                    "IMPONIBILE", "IVA", "NAT"};

using Record = std::map<std::string, std::string>;

// A table kept alive while the call uses it.
struct Table {
  std::vector<std::string> names;
  std::vector<Record> records;
  std::vector<const char*> namePtrs, valuePtrs;
  std::vector<std::string> values;

  InvPdfTable View() {
    namePtrs.clear();
    valuePtrs.clear();
    values.clear();
    for (const auto& n : names) namePtrs.push_back(n.c_str());
    for (const auto& r : records) {
      for (const auto& n : names) {
        auto it = r.find(n);
        values.push_back(it == r.end() ? std::string() : it->second);
      }
    }
    for (const auto& v : values) valuePtrs.push_back(v.c_str());
    return InvPdfTable{static_cast<int>(names.size()), namePtrs.data(), nullptr, static_cast<int>(records.size()),
                       valuePtrs.data()};
  }
};

inline Table Named(const std::vector<std::string>& names) {
  Table t;
  t.names = names;
  return t;
}

struct TestDoc {
  Table header = Named(kHeaderFields);
  Table rows = Named(kRowFields);
  Table vat = Named(kVatFields);
  std::array<std::string, 12> company{"Vetreria Rossi S.r.l.", "zubo+ gestionale", "C.F. e  P.Iva IT01234567890",
                                      "Via Roma 1", "20100", "Milano", "MI", "02 1234567", "", "info@rossi.it",
                                      "MI123456", "10000"};
  std::array<std::string, 14> layout{"p", "0", "0", "U", "12", "0", "", "", "0", "0", "0", "0", "", ""};
  std::array<std::string, 7> document{"1", "F", "F", "F", "", "F", ""};
  std::array<int, 4> switches{0, 1, 0, 0};
  std::string folder;  // fonts
  std::string pictures;

  // An invoice to a customer of `country` with `n` rows at 22 %.
  static TestDoc Invoice(const std::string& country, int n) {
    TestDoc d;
    d.header.records.push_back({{"NUMPROT", "          12"}, {"NUMDOC", "15/2026"}, {"DATADOC", "20260310"},
                                {"RAG_SOC", "Cliente Bianchi"}, {"INDIRIZZO", "Via Verdi 3"}, {"CAP", "10100"},
                                {"CITTA", "Torino"}, {"PROV", "TO"}, {"PIVAN", country}, {"PIVA", "09876543210"},
                                {"DESTINAT", "IDEM"}, {"IMPORTO", "100.00"}, {"IMPORTO_S", "100.00"},
                                {"IVA_S", "22.00"}, {"COSTO", "100.00"}, {"PAGAMENTO", "Rimessa diretta"},
                                {"BANCA", "Banca Uno Ag. 2 IBAN: IT60 X054 2811 1010 0000 0123 456"}});
    for (int i = 1; i <= n; ++i) {
      d.rows.records.push_back({{"NUMPROT", "          12"}, {"CODICE", "ART" + std::to_string(i)},
                                {"DESCRIZ", "Lastra float " + std::to_string(i)}, {"TIPO", "I"}, {"UNITA", "MQ"},
                                {"QTA", "2.00"}, {"PREZZO", "50.00000"}, {"COSTO_S", "100.00000"},
                                {"COD_IVA", "22"}, {"ALI_IVA", "22.00"}});
    }
    d.vat.records.push_back({{"NUMPROT", "          12"}, {"COD_IVA", "22"}, {"DESCRIZ", "Iva 22%"},
                             {"ALI_IVA", "22.00"}, {"IMPONIBILE", "100.00"}, {"IVA", "22.00"}});
    return d;
  }

  InvPdfCall Call(const std::string& output) {
    out_ = output;
    InvPdfCall c{};
    c.version = INVPDF_CALL_VERSION;
    c.outputFile = out_.c_str();
    c.fontFolder = folder.c_str();
    c.pictureFolder = pictures.c_str();
    c.header = header.View();
    c.rows = rows.View();
    c.vat = vat.View();
    for (size_t i = 0; i < 12; ++i) c.company[i] = company[i].c_str();
    for (size_t i = 0; i < 14; ++i) c.layout[i] = layout[i].c_str();
    for (size_t i = 0; i < 7; ++i) c.document[i] = document[i].c_str();
    for (size_t i = 0; i < 4; ++i) c.switches[i] = switches[i];
    for (size_t i = 0; i < 4; ++i) c.declaration[i] = declaration_[i].c_str();
    return c;
  }

 private:
  std::string out_;
  std::array<std::string, 4> declaration_{"Il sottoscritto Mario Rossi", "con sede in Milano", "Milano",
                                          "Mario Rossi"};
};

// The folder of the running executable (the width tables), with "/".
inline std::string ExeFolder() {
  std::array<char, 4096> buf{};
  const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  std::string path(buf.data(), n > 0 ? static_cast<size_t>(n) : 0);
  return path.substr(0, path.rfind('/') + 1);
}

inline std::string Run(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0) out.append(buf.data(), n);
  const int rc = ::pclose(pipe);
  if (status != nullptr) *status = rc;
  return out;
}

}  // namespace invpdf_test

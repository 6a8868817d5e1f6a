#include "exchange/wux_writer.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <memory>

#include "base/folders.h"
#include "base/globals.h"
#include "base/msgbox.h"
#include "data/datatable.h"
#include "exchange/wux_format.h"
#include "platform/rt/date.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace exchange {
namespace {

// The value lists gathered while writing: registry names, item codes, VAT
// codes, payment terms, in the order first met.
using ValueLists = std::array<std::vector<std::string>, 4>;

const data::FieldDef* FieldOf(const data::DataTable& t, std::string_view name) {
  for (const data::FieldDef& f : t.Def().fields) {
    if (f.name == name) return &f;
  }
  return nullptr;
}

// FIELDEXP: the text of one field of the current row; references join
// their lists.
std::string FieldText(const WuxField& field, data::DataTable& t, ValueLists& lists) {
  const data::FieldDef* def = FieldOf(t, field.name);
  if (def == nullptr) return "";
  const db::Value v = t.FieldGet(field.name);
  if (field.kind == "N") {
    const auto* d = std::get_if<double>(&v);
    return rt::FormatFixed(d != nullptr ? *d : 0, def->dec);
  }
  if (field.kind == "D") {
    const auto* d = std::get_if<rt::Date>(&v);
    return d != nullptr && !d->IsEmpty() ? rt::DTOS(*d) : "";
  }
  if (field.kind == "L") {
    const auto* b = std::get_if<bool>(&v);
    return b != nullptr && *b ? "0" : "1";
  }
  const std::string text = t.Text(field.name);
  if (field.kind == "NO") return NoteOut(text);
  if (const WuxReferenceTable* ref = ReferenceTableOfKind(field.kind)) {
    std::vector<std::string>& list = lists[ref->list];
    if (!rt::AllTrim(text).empty() && std::find(list.begin(), list.end(), text) == list.end()) list.push_back(text);
    return TextOut(rt::AllTrim(text));
  }
  return TextOut(text);
}

std::string RecordText(std::string_view code, const WuxFieldList& list, data::DataTable& t, ValueLists& lists,
                   const std::string& protocol) {
  std::string line(code);
  for (const WuxField& f : list) {
    line += ';';
    if (f.kind == "R") line += CONVCAU(1, rt::RTrim(t.Text("CAUSALE")), rt::RTrim(t.Text("STATO"))).text;
    else if (f.kind == "P") line += protocol;
    else line += FieldText(f, t, lists);
  }
  return line;
}

const char* SlotField(std::string_view causale) {
  switch (causale.size() > 2 ? causale[2] : ' ') {
    case 'O': return "OPROT";
    case 'D': return "DPROT";
    case 'F': return "FPROT";
    case 'N': return "NPROT";
    default: return "APROT";
  }
}

}  // namespace

WuxSender SenderFromSettings() {
  const shell::Globals& g = shell::Glob();
  const shell::GlobalSettings& s = g.settings;
  return {g.companyName, "", g.companyVat, s.cfu, s.via, s.cap, s.citta, s.prov, s.tel, s.mail};
}

namespace {

std::vector<std::string> Opening(const WuxSender& sender, std::string_view kind) {
  const std::string id(kWuxId);
  return {"000;" + id,
          "100;" + std::string(kind) + ";" + TextOut(sender.name) + ";" + TextOut(sender.site) + ";" +
              TextOut(sender.vatId) + ";" + TextOut(sender.cfu) + ";" + TextOut(sender.via) + ";" +
              TextOut(sender.cap) + ";" + TextOut(sender.citta) + ";" + TextOut(sender.prov) + ";" +
              TextOut(sender.tel) + ";" + TextOut(sender.mail)};
}

// References: each list worked to its end, values met on the way included;
// the registry and items come before the codes, so values that join the
// first two lists while the codes are written are not sent. Then the
// trailer, and the lines as the file's bytes.
std::string Closing(std::vector<std::string> out, const WuxLists& lists, ValueLists& values,
                    const std::string& folder) {
  auto references = [&](int index, const WuxFieldList& list) {
    const WuxReferenceTable* ref = ReferenceTableOfKind(list.front().kind);
    std::unique_ptr<data::DataTable> t = data::OpenTable(ref->symbol, folder, true, true);
    if (!t || !t->IsOpen() || !t->SetOrder(ref->order)) return;
    for (std::size_t i = 0; i < values[index].size(); ++i) {
      const std::string key = values[index][i];
      if (t->Seek(key) && !t->Eof()) out.push_back(RecordText(ref->code, list, *t, values, ""));
    }
  };
  references(0, lists.references[0]);
  references(1, lists.references[1]);
  references(2, lists.codes[0]);
  references(3, lists.codes[1]);
  out.push_back("999;" + std::string(kWuxId) + ".");

  std::string bytes;
  for (const std::string& line : out) bytes += rt::Utf8ToCp1252(line) + "\r\n";
  return bytes;
}

}  // namespace

std::string WuxDocumentBytes(const WuxSender& sender, data::DataTable& movidoc) {
  std::vector<std::string> out = Opening(sender, "M");
  const WuxLists lists = PREIMP("M");
  ValueLists values;
  const std::string storedProtocol = movidoc.Text("NUMPROT");
  const std::string protocol = rt::AllTrim(storedProtocol);
  out.push_back(RecordText("M00", lists.main[0], movidoc, values, protocol));

  const std::string folder = movidoc.Folder();
  if (movidoc.Num("FATEL") == 2) {
    std::unique_ptr<data::DataTable> copa = data::OpenTable("COPA", folder, true, true);
    if (copa && copa->IsOpen() && copa->SetOrder("PROT") && copa->Seek(storedProtocol) && !copa->Eof()) {
      std::string line = "PA0";
      for (const data::FieldDef& f : copa->Def().fields) line += ";" + TextOut(rt::AllTrim(copa->Text(f.name)));
      out.push_back(line);
    }
  }
  std::unique_ptr<data::DataTable> lines = data::OpenTable("GIORMAG", folder, true, true);
  const char* slot = SlotField(movidoc.Text("CAUSALE"));
  if (lines && lines->IsOpen() && lines->SetOrder(slot)) {
    for (lines->Seek(storedProtocol); !lines->Eof() && lines->Text(slot) == storedProtocol; lines->Skip(1))
      out.push_back(RecordText("D00", lists.main[1], *lines, values, protocol));
  }

  return Closing(std::move(out), lists, values, folder);
}

std::string WuxRowsBytes(const WuxSender& sender, std::string_view kind, data::DataTable& rows) {
  std::vector<std::string> out = Opening(sender, kind);
  const WuxLists lists = PREIMP(kind);
  ValueLists values;
  const std::string code = std::string(kind) + "00";
  for (; !rows.Eof(); rows.Skip(1)) {
    // A counter sale's protocol is its sale number.
    const std::string number = kind == "C" ? rt::AllTrim(rows.Text("NVEND")) : "";
    out.push_back(RecordText(code, lists.main[0], rows, values, number));
  }
  return Closing(std::move(out), lists, values, rows.Folder());
}

std::string WriteWuxFile(const std::string& bytes) {
  const std::string exportFolder = shell::ExportFolderFrom(shell::Glob().settings.expDat);
  if (rt::AllTrim(shell::Glob().settings.expDat).empty()) {
    shell::WARNING("La cartella di esportazione non è impostata (Preferenze) !");
    return "";
  }
  const std::string path =
      exportFolder + NOMFILE(true, shell::Glob().companyName, rt::DTOS(rt::Date::Today()), rt::SecondsNow());
  const std::string tmp = path + ".tmp";
  std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  f.close();
  if (!f || std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    shell::ERROR("Impossibile creare il file di esportazione !");
    return "";
  }
  return path;
}

std::string WriteWuxDocument(std::string_view numprot) {
  if (rt::AllTrim(shell::Glob().settings.expDat).empty()) {
    shell::WARNING("La cartella di esportazione non è impostata (Preferenze) !");
    return "";
  }
  std::unique_ptr<data::DataTable> movidoc = data::OpenTable("MOVIDOC", {}, true, true);
  if (!movidoc || !movidoc->IsOpen() || !movidoc->SetOrder("PROTOCOLLO") ||
      !movidoc->Seek(std::string(numprot)) || movidoc->Eof() ||
      rt::AllTrim(movidoc->Text("NUMPROT")) != rt::AllTrim(numprot)) {
    shell::WARNING("Documento non trovato !");
    return "";
  }
  return WriteWuxFile(WuxDocumentBytes(SenderFromSettings(), *movidoc));
}

}  // namespace exchange

#include "documents/form/doc_texts.h"

#include "base/globals.h"
#include "base/setdiz.h"
#include "platform/rt/text.h"

namespace documents::form {

std::string CAU2DES(std::string_view kind) {
  int term = 0;
  if (kind == "O") term = 144;
  if (kind == "D") term = 145;
  if (kind == "F") term = 146;
  if (kind == "N") term = 147;
  return term == 0 ? std::string() : shell::Term(term) + " ";
}

std::string KindName(std::string_view kind) {
  const std::string text = CAU2DES(kind);
  return text.size() > 3 ? rt::SubStr(text, 4) : std::string();
}

std::vector<std::string> CODIFATEL() {
  return {
      "TD01 Fattura",
      "TD02 Acconto/Anticipo su Fattura",
      "TD03 Acconto/Anticipo su parcella",
      "TD04 Nota di Credito",
      "TD05 Nota di Debito",
      "TD06 Parcella",
      "TD16 Integrazione Fattura reverse charge interno",
      "TD17 Integrazione/autofattura per ACQUISTO servizi dall\u2019estero",
      "TD18 Integrazione per ACQUISTO di beni intracomunitari",
      "TD19 Integrazione/autofattura per ACQUISTO di beni art.17, 2^ DPR 633/1972",
      "TD20 Autofattura per regolarizzazione e integrazione delle fatture (art.6, 8, DL 471/1997 o art.46, 5^, DL "
      "331/1993)",
      "TD21 Autofattura per splafonamento",
      "TD22 Estrazione beni da Deposito IVA",
      "TD23 Estrazione beni da Deposito IVA con versamento dell\u2019IVA",
      "TD24 Fattura differita art.21, 4^ - a (stesso mese solare)",
      "TD25 Fattura differita art.21, 4^ - b (mese successivo)",
      "TD26 Cessione di beni ammortizzabili e per passaggi interni art.36 DPR 633/1972)",
      "TD27 Fattura per autoconsumo o per cessioni gratuite senza rivalsa",
  };
}

int CodifatelIndex(std::string_view code) {
  const std::string c = rt::AllTrim(code);
  if (c.empty()) return 0;
  const auto types = CODIFATEL();
  for (size_t i = 0; i < types.size(); ++i) {
    if (types[i].compare(0, c.size(), c) == 0) return static_cast<int>(i) + 1;
  }
  return 0;
}

std::string DOCANNO(const MOVIDOC& header) {
  std::string number = rt::AllTrim(header.NUMDOC());
  const std::string causale = header.CAUSALE();
  const std::string sideKind = causale.size() >= 3 ? causale.substr(1, 2) : std::string();
  if (sideKind == "VF" || sideKind == "VN") number += "/" + shell::Glob().workingYear;
  return number;
}

}  // namespace documents::form

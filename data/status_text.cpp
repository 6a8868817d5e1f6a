#include "data/status_text.h"

namespace data {

std::string StatusText(const db::Status& status) {
  using Code = db::Status::Code;
  switch (status.code()) {
    case Code::kOk:
      return "";
    case Code::kNotFound:
      return "archivio o record non trovato.";
    case Code::kCorrupt:
      return "l'archivio sembra danneggiato: eseguire la manutenzione degli archivi.";
    case Code::kIOError:
      return "errore di lettura o scrittura sul disco.";
    case Code::kLocked:
      return "l'archivio è utilizzato da un altro operatore, riprovare più tardi.";
    case Code::kInvalidArgument:
      return "un valore non può essere memorizzato nel suo campo.";
    case Code::kNotSupported:
      return "operazione non prevista per questo archivio.";
    case Code::kAlreadyExists:
      return "l'archivio esiste già.";
    case Code::kStaleIndex:
      return "l'indice dell'archivio deve essere ricostruito: eseguire la manutenzione degli archivi.";
  }
  return "errore sconosciuto.";
}

}  // namespace data

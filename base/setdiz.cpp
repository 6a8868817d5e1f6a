/*
 * Builds a table of Italian and Spanish terms from constant rows and hands them out by row number.
 * SETDIZ fills the one table held by TheTable and both Term overloads read it, so every term is
 * empty until SETDIZ has run. Nothing locks the table, so SETDIZ must not run while another thread
 * reads terms. Term returns references into it, and their text changes when SETDIZ runs again.
 */
#include "base/setdiz.h"

#include <array>
#include <string_view>

#include "base/globals.h"

namespace shell {

namespace setdiz_detail {

// One filled row of the table. The row number is used as an index without a check, so it must lie
// between 1 and kTermRows. The views point at string literals and stay valid for the whole run.
struct TermRow {
  int row;
  std::string_view italian;
  std::string_view spanish;
};

// Rows holding terms; every other row of 1-230 is empty. Rows 231-255 repeat
// rows 131-155 (SETDIZ copies them).
constexpr TermRow kRows[] = {
    {1, "Aiuto", "Aiuda"},
    {2, "Nuovo", "Nuevo"},
    {3, "Modifica", "Modificar"},
    {4, "Elimina", "Eliminar"},
    {5, "Abbandona", "Salir"},
    {6, "Stampa", "Imprimir"},
    {7, "Seleziona", "Selecciona"},
    {8, "Seleziona con descrizione estesa", "Selecciona con descripción extensa"},
    {9, "Inserimento", "Desarollo"},
    {10, "Informazioni Statistiche", "Rentabilitad / Analiticos"},
    {11, "Operatore", "Usuario"},
    {12, "Password", "Clave de acceso"},
    {13, "sovrintendente", "intendente"},
    {15, "Salva", "Guardar"},
    {31, "Anagrafica", "Sujetos"},
    {32, "Cliente", "Cliente"},
    {33, "Clienti", "Clientes"},
    {34, "Fornitore", "Proveedor"},
    {35, "Fornitori", "Proveedores"},
    {36, "Agente", "Agente de Ventas"},
    {37, "Agenti", "Agentes de Ventas"},
    {38, "Vettore", "Transportista"},
    {39, "Vettori", "Transportistas"},
    {40, "Sede / Magazzino", "Establecimiento"},
    {41, "Sedi / Magazzini", "Establecimientos"},
    {42, "Altro", "Otro"},
    {43, "Altri", "Otros"},
    {44, "Tutti", "Todos"},
    {45, "Denominazione", "Nombre"},
    {46, "P.Iva", "N.I.F."},
    {47, "Città", "Ciudad"},
    {48, "Tutti i Fornitori", "Todos los Proveedores"},
    {49, "Ragione Sociale", "Denominaciòn Social"},
    {50, "Indirizzo", "Direcciòn"},
    {51, "Contatto", "Contacto"},
    {52, "Informazioni Commerciali", "Datos Comerciales"},
    {81, "Articoli", "Artículos"},
    {82, "Oggetti", "Articulos"},
    {83, "Prestazioni", "Servicios"},
    {84, "Codice", "Codigo"},
    {85, "Cod. Fornitore", "Cod. Proveedor"},
    {86, "Modello", "Modelo"},
    {87, "Descrizione", "Descripción"},
    {88, "Unità", "Unida"},
    {89, "Giacenza", "Existencias"},
    {90, "Listino", "Precio"},
    {91, "Costo Ultimo", "Coste Finale"},
    {92, "Costo Medio", "Coste Medio"},
    {93, "Categoria", "Categoría"},
    {94, "Categorie merceologiche", "Categorías de Productos"},
    {95, "Tutte le Categorie", "Todas las Categorías"},
    {96, "minima", "mìnimas"},
    {97, "Valore", "Valor"},
    {131, "Acquisti", "Compras"},
    {132, "Vendite", "Ventas"},
    {133, "Diversi", "Otras Operaciones"},
    {134, "Corrispettivi", "Venta al por menor"},
    {135, "Ordini", "Presupuestos y Pedidos"},
    {136, "DDT", "Albaranes"},
    {137, "Fatture", "Facturas"},
    {138, "Note di credito", "Notas de crédito"},
    {139, "Fatturazione Automatica", "Facturación Automática"},
    {140, "Protocollo", "Protocolo"},
    {141, "Data", "Fecha"},
    {142, "Importo", "Importe"},
    {143, "Causale", "Objecto de Operacion"},
    {144, "L' Ordine", "El Pedido"},
    {145, "Il Documento di Trasporto", "El Documento de Trasporte"},
    {146, "La Fattura", "La Factura"},
    {147, "La Nota di credito", "La Nota de crédito"},
    {148, "Il Movimento", "La Operacion "},
    {149, "respinto", "rechazado"},
    {150, "da emettere", "por emitir"},
    {151, "da ricevere", "por recibir"},
    {152, "in corso", "en curso"},
    {153, "evaso", "despachado"},
    {154, "da pagare", "por pagar"},
    {155, "da incassare", "por cobrar"},
    {156, "pagata", "pagada"},
    {157, "incassata", "cobrada"},
    {158, "Destinazione", "Destino"},
    {159, "Provenienza", "Procedencia"},
    {160, "Commessa", "Contrato"},
    {161, "Pagamento", "Pago"},
    {162, "Sconto", "Desquento"},
    {163, "Totale", "Total"},
    {164, "Note", "Notas"},
    {165, "Descrizione", "Descripción"},
    {166, "Q.tà", "Cant."},
    {167, "Costo U.", "Precio"},
    {168, "Imponibile", "Imponible"},
    {169, "Gestione", "Gestión"},
    {170, "di vendita", "de ventas"},
    {171, "di acquisto", "de compras"},
};

using Table = std::array<std::array<std::string, 2>, kTermRows + 1>;  // [0] unused

// The table is made on the first call, so it does not depend on the order in which globals of
// different source files are initialised.
Table& TheTable() {
  static Table table;
  return table;
}

}  // namespace setdiz_detail

void SETDIZ() {
  using namespace setdiz_detail;
  Table& table = TheTable();
  // Emptied first, so a repeated call starts afresh and rows without terms hold two empty strings.
  table = Table{};
  // Index 0 of a pair is Italian and index 1 Spanish; Term relies on this order.
  for (const TermRow& r : kRows) table[r.row] = {std::string(r.italian), std::string(r.spanish)};
  // Must follow the loop above, which fills the source rows. Row 231 takes "Acquisti" from row
  // 131, and row 255 takes "da incassare" from row 155.
  for (int row = 231; row <= kTermRows; ++row) table[row] = table[row - 100];
}

const std::string& Term(int row, int language) {
  // Static because the function returns a reference, which must outlive the call.
  static const std::string empty;
  // Row 0 is refused too, although the array has a place for it.
  if (row < 1 || row > kTermRows) return empty;
  // Only language 2 selects Spanish; every other number gives Italian. Row 33 gives "Clientes" for
  // 2 and "Clienti" for 1 or 7. A gap such as row 14 gives an empty text in both.
  return setdiz_detail::TheTable()[row][language == 2 ? 1 : 0];
}

// The language is read at each call, so a change shows in the next term without running SETDIZ
// again.
const std::string& Term(int row) { return Term(row, Glob().languageNumber); }

}  // namespace shell

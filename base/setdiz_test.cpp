/*
 * Checks the built term dictionary against a second full copy of its Italian and Spanish texts,
 * held here in row order. Every test builds the table itself, because a lookup before the build
 * reads empty; the tests can therefore run alone or in any order. The first walks the whole table
 * with an explicit language number, the second goes through the lookup that reads the language
 * from the shared globals, and the third builds twice. A term changed in the dictionary has to be
 * changed in the copy here as well, or the first test fails.
 */
#include "base/setdiz.h"

#include <gtest/gtest.h>

#include "base/globals.h"

namespace {

// Row n of the dictionary at index n - 1: {Italian, Spanish}.
const char* const kExpected[shell::kTermRows][2] = {
    {"Aiuto", "Aiuda"},  // 1
    {"Nuovo", "Nuevo"},  // 2
    {"Modifica", "Modificar"},  // 3
    {"Elimina", "Eliminar"},  // 4
    {"Abbandona", "Salir"},  // 5
    {"Stampa", "Imprimir"},  // 6
    {"Seleziona", "Selecciona"},  // 7
    {"Seleziona con descrizione estesa", "Selecciona con descripción extensa"},  // 8
    {"Inserimento", "Desarollo"},  // 9
    {"Informazioni Statistiche", "Rentabilitad / Analiticos"},  // 10
    {"Operatore", "Usuario"},  // 11
    {"Password", "Clave de acceso"},  // 12
    {"sovrintendente", "intendente"},  // 13
    {"", ""},  // 14
    {"Salva", "Guardar"},  // 15
    {"", ""},  // 16
    {"", ""},  // 17
    {"", ""},  // 18
    {"", ""},  // 19
    {"", ""},  // 20
    {"", ""},  // 21
    {"", ""},  // 22
    {"", ""},  // 23
    {"", ""},  // 24
    {"", ""},  // 25
    {"", ""},  // 26
    {"", ""},  // 27
    {"", ""},  // 28
    {"", ""},  // 29
    {"", ""},  // 30
    {"Anagrafica", "Sujetos"},  // 31
    {"Cliente", "Cliente"},  // 32
    {"Clienti", "Clientes"},  // 33
    {"Fornitore", "Proveedor"},  // 34
    {"Fornitori", "Proveedores"},  // 35
    {"Agente", "Agente de Ventas"},  // 36
    {"Agenti", "Agentes de Ventas"},  // 37
    {"Vettore", "Transportista"},  // 38
    {"Vettori", "Transportistas"},  // 39
    {"Sede / Magazzino", "Establecimiento"},  // 40
    {"Sedi / Magazzini", "Establecimientos"},  // 41
    {"Altro", "Otro"},  // 42
    {"Altri", "Otros"},  // 43
    {"Tutti", "Todos"},  // 44
    {"Denominazione", "Nombre"},  // 45
    {"P.Iva", "N.I.F."},  // 46
    {"Città", "Ciudad"},  // 47
    {"Tutti i Fornitori", "Todos los Proveedores"},  // 48
    {"Ragione Sociale", "Denominaciòn Social"},  // 49
    {"Indirizzo", "Direcciòn"},  // 50
    {"Contatto", "Contacto"},  // 51
    {"Informazioni Commerciali", "Datos Comerciales"},  // 52
    {"", ""},  // 53
    {"", ""},  // 54
    {"", ""},  // 55
    {"", ""},  // 56
    {"", ""},  // 57
    {"", ""},  // 58
    {"", ""},  // 59
    {"", ""},  // 60
    {"", ""},  // 61
    {"", ""},  // 62
    {"", ""},  // 63
    {"", ""},  // 64
    {"", ""},  // 65
    {"", ""},  // 66
    {"", ""},  // 67
    {"", ""},  // 68
    {"", ""},  // 69
    {"", ""},  // 70
    {"", ""},  // 71
    {"", ""},  // 72
    {"", ""},  // 73
    {"", ""},  // 74
    {"", ""},  // 75
    {"", ""},  // 76
    {"", ""},  // 77
    {"", ""},  // 78
    {"", ""},  // 79
    {"", ""},  // 80
    {"Articoli", "Artículos"},  // 81
    {"Oggetti", "Articulos"},  // 82
    {"Prestazioni", "Servicios"},  // 83
    {"Codice", "Codigo"},  // 84
    {"Cod. Fornitore", "Cod. Proveedor"},  // 85
    {"Modello", "Modelo"},  // 86
    {"Descrizione", "Descripción"},  // 87
    {"Unità", "Unida"},  // 88
    {"Giacenza", "Existencias"},  // 89
    {"Listino", "Precio"},  // 90
    {"Costo Ultimo", "Coste Finale"},  // 91
    {"Costo Medio", "Coste Medio"},  // 92
    {"Categoria", "Categoría"},  // 93
    {"Categorie merceologiche", "Categorías de Productos"},  // 94
    {"Tutte le Categorie", "Todas las Categorías"},  // 95
    {"minima", "mìnimas"},  // 96
    {"Valore", "Valor"},  // 97
    {"", ""},  // 98
    {"", ""},  // 99
    {"", ""},  // 100
    {"", ""},  // 101
    {"", ""},  // 102
    {"", ""},  // 103
    {"", ""},  // 104
    {"", ""},  // 105
    {"", ""},  // 106
    {"", ""},  // 107
    {"", ""},  // 108
    {"", ""},  // 109
    {"", ""},  // 110
    {"", ""},  // 111
    {"", ""},  // 112
    {"", ""},  // 113
    {"", ""},  // 114
    {"", ""},  // 115
    {"", ""},  // 116
    {"", ""},  // 117
    {"", ""},  // 118
    {"", ""},  // 119
    {"", ""},  // 120
    {"", ""},  // 121
    {"", ""},  // 122
    {"", ""},  // 123
    {"", ""},  // 124
    {"", ""},  // 125
    {"", ""},  // 126
    {"", ""},  // 127
    {"", ""},  // 128
    {"", ""},  // 129
    {"", ""},  // 130
    {"Acquisti", "Compras"},  // 131
    {"Vendite", "Ventas"},  // 132
    {"Diversi", "Otras Operaciones"},  // 133
    {"Corrispettivi", "Venta al por menor"},  // 134
    {"Ordini", "Presupuestos y Pedidos"},  // 135
    {"DDT", "Albaranes"},  // 136
    {"Fatture", "Facturas"},  // 137
    {"Note di credito", "Notas de crédito"},  // 138
    {"Fatturazione Automatica", "Facturación Automática"},  // 139
    {"Protocollo", "Protocolo"},  // 140
    {"Data", "Fecha"},  // 141
    {"Importo", "Importe"},  // 142
    {"Causale", "Objecto de Operacion"},  // 143
    {"L' Ordine", "El Pedido"},  // 144
    {"Il Documento di Trasporto", "El Documento de Trasporte"},  // 145
    {"La Fattura", "La Factura"},  // 146
    {"La Nota di credito", "La Nota de crédito"},  // 147
    {"Il Movimento", "La Operacion "},  // 148
    {"respinto", "rechazado"},  // 149
    {"da emettere", "por emitir"},  // 150
    {"da ricevere", "por recibir"},  // 151
    {"in corso", "en curso"},  // 152
    {"evaso", "despachado"},  // 153
    {"da pagare", "por pagar"},  // 154
    {"da incassare", "por cobrar"},  // 155
    {"pagata", "pagada"},  // 156
    {"incassata", "cobrada"},  // 157
    {"Destinazione", "Destino"},  // 158
    {"Provenienza", "Procedencia"},  // 159
    {"Commessa", "Contrato"},  // 160
    {"Pagamento", "Pago"},  // 161
    {"Sconto", "Desquento"},  // 162
    {"Totale", "Total"},  // 163
    {"Note", "Notas"},  // 164
    {"Descrizione", "Descripción"},  // 165
    {"Q.tà", "Cant."},  // 166
    {"Costo U.", "Precio"},  // 167
    {"Imponibile", "Imponible"},  // 168
    {"Gestione", "Gestión"},  // 169
    {"di vendita", "de ventas"},  // 170
    {"di acquisto", "de compras"},  // 171
    {"", ""},  // 172
    {"", ""},  // 173
    {"", ""},  // 174
    {"", ""},  // 175
    {"", ""},  // 176
    {"", ""},  // 177
    {"", ""},  // 178
    {"", ""},  // 179
    {"", ""},  // 180
    {"", ""},  // 181
    {"", ""},  // 182
    {"", ""},  // 183
    {"", ""},  // 184
    {"", ""},  // 185
    {"", ""},  // 186
    {"", ""},  // 187
    {"", ""},  // 188
    {"", ""},  // 189
    {"", ""},  // 190
    {"", ""},  // 191
    {"", ""},  // 192
    {"", ""},  // 193
    {"", ""},  // 194
    {"", ""},  // 195
    {"", ""},  // 196
    {"", ""},  // 197
    {"", ""},  // 198
    {"", ""},  // 199
    {"", ""},  // 200
    {"", ""},  // 201
    {"", ""},  // 202
    {"", ""},  // 203
    {"", ""},  // 204
    {"", ""},  // 205
    {"", ""},  // 206
    {"", ""},  // 207
    {"", ""},  // 208
    {"", ""},  // 209
    {"", ""},  // 210
    {"", ""},  // 211
    {"", ""},  // 212
    {"", ""},  // 213
    {"", ""},  // 214
    {"", ""},  // 215
    {"", ""},  // 216
    {"", ""},  // 217
    {"", ""},  // 218
    {"", ""},  // 219
    {"", ""},  // 220
    {"", ""},  // 221
    {"", ""},  // 222
    {"", ""},  // 223
    {"", ""},  // 224
    {"", ""},  // 225
    {"", ""},  // 226
    {"", ""},  // 227
    {"", ""},  // 228
    {"", ""},  // 229
    {"", ""},  // 230
    {"Acquisti", "Compras"},  // 231
    {"Vendite", "Ventas"},  // 232
    {"Diversi", "Otras Operaciones"},  // 233
    {"Corrispettivi", "Venta al por menor"},  // 234
    {"Ordini", "Presupuestos y Pedidos"},  // 235
    {"DDT", "Albaranes"},  // 236
    {"Fatture", "Facturas"},  // 237
    {"Note di credito", "Notas de crédito"},  // 238
    {"Fatturazione Automatica", "Facturación Automática"},  // 239
    {"Protocollo", "Protocolo"},  // 240
    {"Data", "Fecha"},  // 241
    {"Importo", "Importe"},  // 242
    {"Causale", "Objecto de Operacion"},  // 243
    {"L' Ordine", "El Pedido"},  // 244
    {"Il Documento di Trasporto", "El Documento de Trasporte"},  // 245
    {"La Fattura", "La Factura"},  // 246
    {"La Nota di credito", "La Nota de crédito"},  // 247
    {"Il Movimento", "La Operacion "},  // 248
    {"respinto", "rechazado"},  // 249
    {"da emettere", "por emitir"},  // 250
    {"da ricevere", "por recibir"},  // 251
    {"in corso", "en curso"},  // 252
    {"evaso", "despachado"},  // 253
    {"da pagare", "por pagar"},  // 254
    {"da incassare", "por cobrar"},  // 255
};

// Compares all 255 rows twice, so 510 comparisons in one test. The expected array takes its size
// from kTermRows: if that constant shrinks, the surplus rows no longer compile; if it grows, the
// added rows are null pointers, which must not be compared with a std::string. Extend the array
// together with the constant. Rows without a term are compared too, so a text that lands in an
// unused row is caught.
TEST(SetdizTest, EveryRowInBothLanguages) {
  // The build has to come before the first lookup; without it only the rows whose expected text is
  // empty would pass.
  shell::SETDIZ();
  // Rows count from 1 and the array from 0, hence the row - 1 below: row 1 is read at index 0 and
  // row 255 at index 254.
  for (int row = 1; row <= shell::kTermRows; ++row) {
    // Term gives a std::string, so this compares contents and not pointers. The match is exact to
    // the byte: accents, capitals and blanks at the end count. The row number is added to the
    // message because the loop would otherwise not show which row failed.
    EXPECT_EQ(shell::Term(row, 1), kExpected[row - 1][0]) << "row " << row;
    // Language 2 is column 1 of the array, as language 1 is column 0.
    EXPECT_EQ(shell::Term(row, 2), kExpected[row - 1][1]) << "row " << row;
  }
}

// Exercises the one-argument lookup, whose result depends on the globals, and then the edges of
// the two-argument one. The table is built once, before the language changes, so the test also
// shows that switching the language needs no new build.
TEST(SetdizTest, LookupFollowsTheRunLanguageAndFallsBackToItalian) {
  shell::SETDIZ();
  // The globals outlive this test, so the language number is copied here and put back on the last
  // line.
  const int saved = shell::Glob().languageNumber;
  shell::Glob().languageNumber = 2;
  EXPECT_EQ(shell::Term(1), "Aiuda");
  // The blank at the end belongs to the term; an editor or a tidy-up that strips it makes this
  // line fail.
  EXPECT_EQ(shell::Term(148), "La Operacion ");
  shell::Glob().languageNumber = 1;
  // Row 1 again, now in Italian: the same call gives "Aiuda" under 2 and "Aiuto" under 1, so the
  // language is read at each lookup.
  EXPECT_EQ(shell::Term(1), "Aiuto");
  // Row 240 holds the same pair as row 140; the rows from 231 on repeat those from 131 on, and
  // both sets must stay filled.
  EXPECT_EQ(shell::Term(240), "Protocollo");
  // Language 3 has no column of its own and reads the Italian one; the Spanish text of this row
  // would be "intendente".
  EXPECT_EQ(shell::Term(13, 3), "sovrintendente");
  // Row 0 is just below the first row and must give the empty text, not an element before the
  // table.
  EXPECT_EQ(shell::Term(0, 1), "");
  // Row 256 is one past the last row, the other side of the range check.
  EXPECT_EQ(shell::Term(256, 2), "");
  // Reached even when a check above fails, since EXPECT_EQ records the failure and goes on. With
  // ASSERT_EQ the test would return early and leave the changed language to the tests that follow.
  shell::Glob().languageNumber = saved;
}

// Guards against a build that appends to what is already there or shifts it.
TEST(SetdizTest, RebuildGivesTheSameTable) {
  shell::SETDIZ();
  shell::SETDIZ();
  // The last row is the one that would move or be lost first if the second build did not start
  // afresh.
  EXPECT_EQ(shell::Term(255, 2), "por cobrar");
  // A row without a term must still be empty after the second build.
  EXPECT_EQ(shell::Term(17, 1), "");
}

}  // namespace

// C entry points of the invoice library, as the program looks them up.
//
// The library draws one sales document as a PDF file from the three print
// work tables of the program (header, rows, VAT summary), which the caller
// hands over as plain text records, so that the library needs none of the
// program's table code. Everything else it needs comes in the call.
#pragma once

#ifndef __cplusplus
#include <stdbool.h>
#endif

#define INVPDF_EXPORT __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

// The version of the InvPdfCall layout; the caller puts it in `version`.
#define INVPDF_CALL_VERSION 1

// One table handed to the library: its fields and its records in the order
// they are to be read. Every value is UTF-8 text: a text field as stored
// (blank-padded to its width), a number with "." and its decimals, a date
// as "YYYYMMDD" (blank when empty), a logical "T" or "F".
typedef struct InvPdfTable {
  int fieldCount;
  const char* const* fieldNames;  // upper case, in the record's order
  const char* fieldTypes;         // one letter per field: C, N, D, L
  int recordCount;
  const char* const* values;      // recordCount x fieldCount, record by record
} InvPdfTable;

// One document to draw (the eight arguments of the drawing call, with the
// folders the library reads from).
typedef struct InvPdfCall {
  int version;                 // INVPDF_CALL_VERSION
  const char* outputFile;      // full path of the PDF; written only when complete
  const char* fontFolder;      // the character-width tables, ending "/"
  const char* pictureFolder;   // "tlogo.jpg", "tfili.jpg", "kvx.jdz", ending "/"
  InvPdfTable header;          // S_FATT: one record
  InvPdfTable rows;            // S_FATT_C: in the order of tag "Tipo"
  InvPdfTable vat;             // S_IVA_F: in the order of tag "Cod"
  const char* company[12];     // name, footer line, tax-id line, street, postcode, town, province,
                               // phone, further lines ("[CR]" breaks), e-mail, register number, capital
  const char* layout[14];      // the document layout parameters, numbers as text
  const char* document[7];     // kind, DDT rows, order rows, accompanying, title, no amounts, notes;
                               // logicals as "T"/"F"
  int switches[4];             // quantity decimals (0-3), prices with two decimals, prices on DDT,
                               // discount column
  const char* declaration[4];  // conformity declaration: statement, seat, place of signing, signatory
} InvPdfCall;

// Sets the library-wide switches of the number formatter: prices with two
// decimals instead of five, quantities with two decimals. The program calls it
// once after loading the library; every drawing replaces them with its own.
INVPDF_EXPORT void InitPF(bool priceTwoDecimals, bool quantityTwoDecimals);

// The switches as InitPF (or a later document) left them: bit 0 price, bit 1
// quantity. Lets the program and the tests see what the library holds.
INVPDF_EXPORT int InvPdfSwitches();

// Draws the document and writes its PDF. 0 when the file was written; any
// other value when it was not (an older file of that name is removed first,
// so none is left), with the reason in `message` (UTF-8, cut to
// `messageSize` - 1 bytes and ended by a zero). Shows nothing.
INVPDF_EXPORT int StPdf(const InvPdfCall* call, char* message, int messageSize);
#ifdef __cplusplus
}
#endif

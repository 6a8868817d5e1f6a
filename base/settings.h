// The global settings that the settings store GESTGLOBINI loads from the
// local and the shared "zubo.ini" and writes back: one typed member per key.
//
// Text members are held trimmed. Folder settings keep the text as stored
// (a data folder brought from Windows holds "\"); folders.h turns them into
// paths. Yes/no settings read on when the trimmed stored text begins with
// their "on" letter ("S" or "1"); a missing key reads off.
#pragma once

#include <string>

namespace shell {

struct GlobalSettings {
  // Local file.
  std::string dati;        // [Directories] Dati: separate data folder, empty for none
  std::string anno;        // [Directories] Anno: working year, four digits
  std::string expDat;      // [Directories] ExpDat: export folder, stored ending "\"
  std::string lic;         // [Directories] Lic: release stamp, written only by the updater
  bool ftp = false;        // [Srv] Ftp "1"/"0": update check at start-up
  bool produzione = false; // [Menu] Produzione "1"/"0": this workstation shows the manufacturing menu bar

  // Shared file, [MagG].
  int nbCod = 12;               // NBCod: item-code width 12..255; never written here
  bool twoDeci = false;         // 2Deci "1"/"0": prices with 2 decimals, else 5
  int quantityDecimals = 0;     // QDeci "1"/"0" (not zero / zero) and QDeciN (the digit, 0-3)
  bool sconti = false;          // Sconti "S"/"N"
  std::string iva;              // Iva: default VAT code
  std::string listino;          // Listino: default price list "1".."4"
  std::string um;               // Um: default unit
  bool moDes = false;           // MoDes "S"/"N"
  bool iva1 = false;            // Iva1 "S"/"N"
  bool giacenzaMeno = false;    // GiacenzaMeno "S"/"N"
  bool scadenze = false;        // Scadenze "1"/"0"
  bool noteF = false;           // NoteF "1"/"0"
  bool scaNote = false;         // ScaNote "1"/"0": due dates and amounts in the notes (kept for the
                                //   documents page; nothing reads it yet)
  std::string asColli;          // AsColli
  bool costoDDT = false;        // CostoDDT "S"/"N"
  bool rifOrd = false;          // RifOrd "S"/"N"
  std::string cliMsgF;          // CliMsgF: line breaks CR LF in memory, "[CR]" stored
  std::string cliMsgD;          // CliMsgD: likewise

  // Shared file, [Moduli].
  int copie = 1;                // Copie: 0, negative or missing -> 1
  int copieC = 1;               // CopieC: likewise
  bool trasp = false;           // Trasp "1"/"0"
  bool fint = false;            // Fint: on when the number is 1

  // Shared file, [Contabilita].
  bool autoC = false;           // AutoC "1"/"0"
  bool ivaTrim = false;         // IvaTrim "1"/"0": quarterly VAT
  std::string cfu;              // CFU: company fiscal code
  std::string reFisc;           // ReFisc: fiscal regime
  std::string sia;              // SIA code

  // Shared file, [MSede].
  std::string via, cap, citta, prov, tel, mail;
  std::string sedeP;            // SedeP: the registered site that is the main one (empty: unnamed)

  // Shared file, [Doc].
  bool iFatFM = false;          // IFatFM "1"/"0"
  std::string codAz;            // CodAz
  std::string pec;              // Pec
  std::string pecP;             // PecP: plain in memory, enciphered on disk (secret.h)
  std::string sdiP;             // SdiP

  // Shared file, [Agenti]: the agents' commissions.
  std::string ivaProv;          // IvaProv: VAT code applied to commissions
  double enasarco = 0;          // Enasarco: ENASARCO rate, percent
  double ritAcc = 0;            // RitAcc: withholding-tax rate, percent
  std::string copieAge;         // Copie: copies of agents' invoices, up to two digits

  // Shared file, [Produzione].
  double oraSt = 0;             // OraSt: cost of one standard hour
  double oraStM = 0;            // OraStM: standard hours per machine hour
  double oraStU = 0;            // OraStU: standard hours per tool hour

  friend bool operator==(const GlobalSettings&, const GlobalSettings&) = default;
};

}  // namespace shell

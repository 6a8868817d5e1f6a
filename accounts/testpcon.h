// TESTPCON: the account settings checked against the chart of accounts of
// the working year. One line per setting in trouble, in the order of the
// settings: "- " + its caption + " " + the finding: "(non impostato)" when
// empty, "(inesistente nel piano dei conti)" when no account code begins
// with it, "(conto patrimoniale)" when one of the first eight (VAT accounts,
// masters, result of earlier years) is not a balance-sheet account,
// "(conto economico)" when the result of the year is not a profit-and-loss
// account. Empty when all is well.
#ifndef ZUBO_ACCOUNTS_TESTPCON_H_
#define ZUBO_ACCOUNTS_TESTPCON_H_

#include <string>
#include <vector>

#include "base/globals.h"

namespace accounts {

std::vector<std::string> TESTPCON(const shell::AccountSettings& settings);

// The menu holding the chart of accounts and the accounting reasons in the
// menu bar in use (the manufacturing one when `manufacturingMenu`).
std::string AccountsMenu(bool manufacturingMenu);

// What a new firm sets up before what, said under the settings check while
// the chart of accounts of the working year holds no account; empty once it
// holds one. The menus are named as the menu bar in use has them (the
// manufacturing one when `manufacturingMenu`).
std::string SetupOrder(bool manufacturingMenu);

// The question's heading shown above the lines of TESTPCON, with the menu
// and the page that hold the parameters, ending with a line break.
inline constexpr const char* kSettingsCheckHeading =
    "Per il corretto funzionamento del programma avviare la funzione\r"
    "'Preferenze' e verificare i seguenti parametri :\r"
    "(Servizi > Preferenze > Contabilità)\r";

}  // namespace accounts

#endif  // ZUBO_ACCOUNTS_TESTPCON_H_

// C entry points of the invoice library, as the program looks them up.
#pragma once

#define INVPDF_EXPORT __attribute__((visibility("default")))

extern "C" {
// Sets the library-wide switches of the number formatter: prices with two
// decimals instead of five, quantities with two decimals. The program calls it
// once after loading the library, with both false.
INVPDF_EXPORT void InitPF(bool priceTwoDecimals, bool quantityTwoDecimals);

// The switches as InitPF (or a later document) left them: bit 0 price, bit 1
// quantity. Lets the program and the tests see what the library holds.
INVPDF_EXPORT int InvPdfSwitches();
}

// SETCASCA: the stock effect of a document or movement kind, from letters 2
// (side) and 3 (kind) of its causale: purchase DDT and invoices and sales
// credit notes load stock, sales DDT and invoices and purchase credit notes
// unload it, orders have none, other movements follow their third letter
// ("C" load, "S" unload, "_" none).
#ifndef ZUBO_DOCUMENTS_STORE_SETCASCA_H_
#define ZUBO_DOCUMENTS_STORE_SETCASCA_H_

namespace documents {

inline constexpr int kNoStockEffect = 0;
inline constexpr int kLoad = 1;
inline constexpr int kUnload = 2;

int SETCASCA(char side, char kind);

}  // namespace documents

#endif  // ZUBO_DOCUMENTS_STORE_SETCASCA_H_

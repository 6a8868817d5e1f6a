// CECOSTO: the cost centres of the working year for the balances, in order
// of description, each with its description as stored (35 characters,
// trailing blanks kept: the balances compare it exactly with the entries'
// CECOS) and its share of the general expenses. Empty when there is none.
#ifndef ZUBO_ACCOUNTS_CECOSTO_H_
#define ZUBO_ACCOUNTS_CECOSTO_H_

#include <string>
#include <vector>

namespace accounts {

struct CostCentre {
  std::string des;
  double spege = 0;
  friend bool operator==(const CostCentre&, const CostCentre&) = default;
};

std::vector<CostCentre> CECOSTO();

}  // namespace accounts

#endif  // ZUBO_ACCOUNTS_CECOSTO_H_

// The price data of a document line: FCOSTO proposes the VAT code, unit cost,
// unit price and discount of an item for a subject, and SCONTO finds the
// discount rule that applies to an item for a subject.
//
// Contract:
// - Both open the registry and the rule table shared and read-only for the
//   call only, lock nothing, write nothing and show nothing; a rule or list
//   price saved elsewhere applies from the next call.
// - A subject missing from the registry reads as blank data: not foreign, the
//   item's VAT code, list 1, no group; its rules are still searched by name.
// - SCONTO's preference, highest first: item rule (10); supplier with category
//   and type (7), supplier with category (6), type with supplier (5), supplier
//   alone (4), category with type (3), category alone (2), type alone (1). The
//   subject's own rules (kind "C" for sales, "F" for purchases) are searched
//   first; for a sale to a customer of a group, the group's rules ("G") only
//   when none of the customer's matched, with the group's general rule last.
//   Only a rule with a blank item is a general or combination rule; an item
//   rule applies to its item alone.
//   A supplier's group is never consulted. Among rules with the same key the
//   earliest record wins. Item rules of every kind are found by kind, name and
//   the first 12 characters of the item code, whatever their supplier field
//   holds (the rules window stores item rules with a blank supplier).
// - The subject's price list "1".."4" picks LISTINO1..4; any other text reads
//   as list 1 (a field name is never made from stored text).
#ifndef ZUBO_PRICING_FCOSTO_H_
#define ZUBO_PRICING_FCOSTO_H_

#include <string>
#include <string_view>

#include "items/core/items.h"

namespace pricing {

struct Discount {
  std::string sconto;  // the chain; empty when no rule applies
  double nsconto = 0;  // its compound percentage
  friend bool operator==(const Discount&, const Discount&) = default;
};

struct PriceData {
  std::string codIva;  // VAT code of the line
  double cost = 0;     // unit cost
  double price = 0;    // unit price
  std::string sconto;  // discount chain
  double nsconto = 0;  // its compound percentage
  bool foreign = false;
};

// `side` "V" sale, anything else purchase. Values as the fields hold them
// (blank-padded or trimmed: both work).
Discount SCONTO(std::string_view side, std::string_view name, std::string_view group, std::string_view supplier,
                std::string_view category, std::string_view type, std::string_view item);

// `items` positioned on the line's item.
PriceData FCOSTO(const items::ITEMS& item, std::string_view subject, std::string_view side);

// The list field "LISTINO1".."LISTINO4" of a list number; nullopt-like ""
// for anything but "1".."4" (trimmed).
std::string ListField(std::string_view number);

}  // namespace pricing

#endif  // ZUBO_PRICING_FCOSTO_H_

// The discount rules' item field once it holds the whole item code: a rule
// stored while the field kept only the first 12 characters gets its item's
// whole code back, found by the label the rule shows ("[code] description")
// and checked against what the field kept.
#ifndef ZUBO_PRICING_RULE_ITEMS_H_
#define ZUBO_PRICING_RULE_ITEMS_H_

#include <string>

namespace pricing {

// Runs over the rules of the working year (`folder` empty) or of `folder`.
// A rule whose item field already names an item, or whose label names no
// single item beginning with what the field kept, is left as it is, so a
// second run changes nothing. Returns the number of rules changed; a rule
// held by another workstation is left for a later run.
int RestoreRuleItemCodes(const std::string& folder = {});

}  // namespace pricing

#endif  // ZUBO_PRICING_RULE_ITEMS_H_

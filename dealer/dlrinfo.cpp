// The C entry points of the library over its dealer data and windows.
#include "dealer/dlrinfo.h"

#include "dealer/dealer_data.h"

extern "C" {

DlrDealer IniDealer(int /*which*/) {
  const dealer::DealerData& d = dealer::Dealer();
  return DlrDealer{d.language, d.dealerName.c_str(), d.contactLines.c_str(), d.footerLine.c_str(),
                   d.displayName.c_str()};
}

const char* cDealerF(void) { return dealer::Dealer().footerLine.c_str(); }

}  // extern "C"

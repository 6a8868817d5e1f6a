/* The library is opened by C callers too: its header must build as C. */
#include "invpdf/invpdf.h"

int InvPdfCHeaderCheck(void) {
  InvPdfCall call = {0};
  call.version = INVPDF_CALL_VERSION;
  return call.version;
}

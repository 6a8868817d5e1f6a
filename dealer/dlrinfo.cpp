#include "dealer/dlrinfo.h"

extern "C" int DlrLanguage() { return 1; }

// The dealer library's entry points. The program links it at load time.
#pragma once

#define DLRINFO_EXPORT __attribute__((visibility("default")))

extern "C" {
// Language number of the shipped library: 1 Italian, 2 Spanish.
DLRINFO_EXPORT int DlrLanguage();
}

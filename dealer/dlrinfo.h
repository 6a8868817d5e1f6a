// libdlrinfo.so: the dealer's branding of the program. The program links it
// at load time and reaches it only through these C entry points.
//
// Every text comes from the library's own data file "dlrinfo.ini", shipped
// beside the library (the install folder), section [Dealer]; a missing file
// or key gives the shipped defaults (Italian, product name "zubo+", other
// texts empty). Texts are UTF-8, owned by the library and valid while it
// stays loaded; a CR separates the lines of a multi-line text.
//
// The windows (splash, about box, icons as images) need a QApplication.
#pragma once

#include <stddef.h>

#define DLRINFO_EXPORT __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

// The five elements of IniDealer.
typedef struct DlrDealer {
  int language;              // 1 Italian, 2 Spanish
  const char* dealerName;    // the dealer's name
  const char* contactLines;  // the dealer's contact lines
  const char* footerLine;    // the footer line of every report (cDealerF)
  const char* displayName;   // the product's display name (caption, update texts)
} DlrDealer;

// The dealer data. `which` 1 is the only kind there is; it never fails.
DLRINFO_EXPORT DlrDealer IniDealer(int which);

// The dealer footer line (element 4 of IniDealer).
DLRINFO_EXPORT const char* cDealerF(void);

// The splash screen: shown at once over the screen's centre, closed by
// SplashScreenFinish (which frees it) when the main window is up.
typedef struct DlrSplash DlrSplash;
DLRINFO_EXPORT DlrSplash* SplashScreen(void);
// A line of progress under the product's name.
DLRINFO_EXPORT void SplashScreenMessage(DlrSplash* splash, const char* text);
DLRINFO_EXPORT void SplashScreenFinish(DlrSplash* splash);

// The about box, modal over `parent` (a QWidget*, may be null).
DLRINFO_EXPORT void HelpAbout(void* parent);

// The application icons, as PNG images drawn by the library: the window
// icon (48 x 48) and the small icon (16 x 16). Returns the byte count and
// sets *png (owned by the library); 0 for an unknown icon.
enum { DLR_ICON_APP = 1, DLR_ICON_SMALL = 2 };
DLRINFO_EXPORT size_t DlrIcon(int which, const unsigned char** png);

#ifdef __cplusplus
}
#endif

// The update program's message boxes with fixed titles (MC_TEXTBOX and its
// wrappers), and MC_APPEXECWHILEEVENT, which lets the waiting window events
// run during long work.
//
// Contract of MC_TEXTBOX (box type, message, owner):
// - Title, buttons, icon and default button come from the box type:
//     1 "Select Yes or No"  Yes, No          question mark     Yes
//     2 "Select Yes or No"  Yes, No, Cancel  question mark     Yes
//     3 "Error"             OK               exclamation mark  OK
//     4 "Information"       OK               information       OK
//     5 "Warning"           OK               stop sign         OK
//     7 "Select Yes or No"  Yes, No          question mark     No
//   any other type (6 too) is the "Error" box of type 3.
// - The box belongs to the owner when it is a window; else to the window
//   the owner's WINDOW property names (a Qt property holding a widget);
//   else to no window at all, whatever window is active.
// - It is shown through the installed message sink and gives the number of
//   the button pressed: 1 OK, 2 Cancel, 6 Yes, 7 No.
#ifndef ZUBO_UPDATER_MC_TEXTBOX_H_
#define ZUBO_UPDATER_MC_TEXTBOX_H_

#include "updater/mc_stringmerge.h"

class QObject;

namespace updater {

int MC_TEXTBOX(int type, const McText& message, const QObject* owner = nullptr);

int MC_ASKYN(const McText& message, const QObject* owner = nullptr);     // type 1
int MC_ASKYNC(const McText& message, const QObject* owner = nullptr);    // type 2
int MC_ERRORBOX(const McText& message, const QObject* owner = nullptr);  // type 3
int MC_DEBUGBOX(const McText& message, const QObject* owner = nullptr);  // type 3
int MC_INFOBOX(const McText& message, const QObject* owner = nullptr);   // type 4
int MC_WARNINGBOX(const McText& message, const QObject* owner = nullptr);  // type 5
int MC_ASKNY(const McText& message, const QObject* owner = nullptr);     // type 7

// Handles every event already waiting and returns at once, never waiting for
// a new one; any handler of the program may run meanwhile. Qt's processing
// gives no result of its own: the result is 0.
int MC_APPEXECWHILEEVENT();

}  // namespace updater

#endif  // ZUBO_UPDATER_MC_TEXTBOX_H_

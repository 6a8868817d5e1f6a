// What a document line charges to the job order of its document: the lines
// whose stock mark is "C" or "X" of a document that names a job order. The
// callers lock the job order's record before they change stock or lines, so
// that a job order held elsewhere refuses the change before anything moves.
#ifndef ZUBO_DOCUMENTS_LINES_JOB_CHARGE_H_
#define ZUBO_DOCUMENTS_LINES_JOB_CHARGE_H_

#include <string>
#include <string_view>

#include "plant/upcomm.h"

namespace documents {

bool ChargesJobOrder(std::string_view comprot, std::string_view mark);

// The net unit price a line's charge is valued at, the same for the charge
// and every later change or undo of it, so that they cancel exactly.
double JobNet(double price, std::string_view discount);

// What the clerk is told when a job order the document charges is gone.
std::string JobGoneMessage(std::string_view comprot);

// Reserve and Book of the booking; a refusal is told to the user (a table
// that cannot be opened has been told by its open check) and gives false.
// A job order deleted meanwhile is no refusal: the charge is left out and
// the clerk told once per booking.
bool ReserveJobCharge(plant::JobBooking& booking, const plant::JobCharge& charge);
bool BookJobCharge(plant::JobBooking& booking, const plant::JobCharge& charge);

}  // namespace documents

#endif  // ZUBO_DOCUMENTS_LINES_JOB_CHARGE_H_

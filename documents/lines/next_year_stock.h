// The opening stock of a year is written once, when the year is made, from
// the year before's closing stock; the maintenance rebuilds it. A change of
// stock in a year whose next year exists leaves that opening stock behind,
// and the clerk is told so with the way to set it right.
#ifndef ZUBO_DOCUMENTS_LINES_NEXT_YEAR_STOCK_H_
#define ZUBO_DOCUMENTS_LINES_NEXT_YEAR_STOCK_H_

namespace documents {

// Called once stock has moved in the working year: when the next year
// exists, tells the clerk (WARNING) that its opening stock no longer follows
// and names the maintenance that rebuilds it; once per run of the program,
// data folder and year.
void TellNextYearOpeningStock();

}  // namespace documents

#endif  // ZUBO_DOCUMENTS_LINES_NEXT_YEAR_STOCK_H_

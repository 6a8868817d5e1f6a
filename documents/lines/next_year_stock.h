// The opening stock of a year is written once, when the year is made, from
// the year before's closing stock; the maintenance rebuilds it. A change of
// stock in a year whose next year exists leaves that opening stock behind,
// and the clerk is told so with the way to set it right.
//
// The stock update only notes that the word is owed: a box shown inside a
// row's save would take the keys the clerk typed ahead for the row, and one
// shown inside a deletion would stand between the stock change and the
// removal of the document. Whoever moved the stock tells the word once its
// own records are written.
#ifndef ZUBO_DOCUMENTS_LINES_NEXT_YEAR_STOCK_H_
#define ZUBO_DOCUMENTS_LINES_NEXT_YEAR_STOCK_H_

namespace documents {

// Called once stock has moved in the working year: when the next year
// exists and the clerk was not told yet in this run, notes that the word is
// owed for the data folder and the working year.
void NoteNextYearOpeningStock();

// Tells the clerk (WARNING) each word owed: the next year's opening stock no
// longer follows, and the maintenance that rebuilds it. Each data folder and
// year is told once per run of the program, and marked told as its box is
// shown. Nothing owed: nothing shown.
void TellNextYearOpeningStock();

}  // namespace documents

#endif  // ZUBO_DOCUMENTS_LINES_NEXT_YEAR_STOCK_H_

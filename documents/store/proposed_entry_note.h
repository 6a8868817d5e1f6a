// A document's entry proposed and not yet answered is noted while its
// proposal stands: a program that ends with it standing (killed, or closed
// out by another workstation) leaves the document out of the books with no
// window showing it, and the next start tells the clerk which document it is
// and how to enter it. The clerk's answer (the entry stored, or the proposal
// left) takes the note away.
#ifndef ZUBO_DOCUMENTS_STORE_PROPOSED_ENTRY_NOTE_H_
#define ZUBO_DOCUMENTS_STORE_PROPOSED_ENTRY_NOTE_H_

#include <cstdint>
#include <string>
#include <vector>

namespace documents {

// Notes, in the data folder, the proposal of the entry of the document at
// `recno` of the year folder `folder`; the note's path, "" when none could
// be written.
std::string NoteProposedEntry(const std::string& folder, uint32_t recno);

// The proposal noted at `path` was answered: its note goes.
void DropProposedEntryNote(const std::string& path);

// The documents that programs ended with their entry's proposal standing
// left out of the books, each as the clerk is told of it; the notes of
// ended programs go, those of programs still at work stay.
std::vector<std::string> EntriesLeftByEndedPrograms();

}  // namespace documents

#endif  // ZUBO_DOCUMENTS_STORE_PROPOSED_ENTRY_NOTE_H_

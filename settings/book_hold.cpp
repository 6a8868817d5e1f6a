#include "settings/book_hold.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "data/table_folders.h"
#include "data/strufilapp.h"
#include "platform/db/file_lock.h"
#include "platform/db/path_resolve.h"
#include "platform/os/file_case.h"

namespace settings {
namespace {

// One byte per book, below the table engine's record range; after them, one
// byte per payment record for the marks of entries being made.
constexpr off_t kBookHoldBase = db::kRecordLockBase - 0x1'0000'0000;
constexpr off_t kProposalMarkBase = kBookHoldBase + 0x1000;

struct Book {
  char letter;
  const char* name;  // as the clerk's words name it, after "del"
};
constexpr Book kBooks[] = {{'G', "Libro Giornale"},
                           {'V', "Registro Iva Vendite"},
                           {'A', "Registro Iva Acquisti"},
                           {'E', "Registro Iva Acquisti CEE"},
                           {'P', "Registro Iva Vendite Pubblica Amministrazione"}};

// The book's place in kBooks; -1 for a letter of no book.
int BookIndex(char letter) {
  for (int i = 0; i < static_cast<int>(std::size(kBooks)); ++i) {
    if (kBooks[i].letter == letter) return i;
  }
  return -1;
}

BookHoldWaits& Waits() {
  static BookHoldWaits waits;
  return waits;
}

BookHoldWait& Wait() {
  static BookHoldWait wait;
  return wait;
}

// The PARAC data file of `folder` ("" the working year's); "" when there is none.
std::string ParacFile(std::string_view folder) {
  const data::TableDef* table = data::FindTable("PARAC");
  if (table == nullptr) return {};
  const std::string where =
      folder.empty() ? data::DefaultFolder(*table) : db::WithTrailingSlash(db::FromWindowsPath(folder));
  const std::optional<std::string> name = os::ExistingName(where, std::string(table->file) + ".tdz");
  return name ? where + *name : std::string();
}

// The lock of a book's byte.
struct flock ByteOf(short type, int book) {
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = kBookHoldBase + book;
  fl.l_len = 1;
  return fl;
}

// F_OFD_SETLK of one byte; 0 or errno.
int SetByte(int fd, short type, int book) {
  struct flock fl = ByteOf(type, book);
  while (fcntl(fd, F_OFD_SETLK, &fl) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

// The kind of lock another descriptor holds on a book's byte (F_UNLCK for none).
short HeldElsewhere(int fd, int book) {
  struct flock fl = ByteOf(F_WRLCK, book);
  if (fcntl(fd, F_OFD_GETLK, &fl) != 0) return F_UNLCK;
  return fl.l_type;
}

bool Busy(int err) { return err == EAGAIN || err == EACCES; }

// The byte of the mark of payment `recno`.
struct flock MarkOf(short type, uint32_t recno) {
  struct flock fl = ByteOf(type, 0);
  fl.l_start = kProposalMarkBase + recno;
  return fl;
}

// The marks this program holds, by the PARAC file's identity and the
// payment's record: another workstation's are told apart from them.
struct MarkKey {
  dev_t dev;
  ino_t ino;
  uint32_t recno;
  bool operator==(const MarkKey&) const = default;
};
std::vector<MarkKey>& OwnMarks() {
  static std::vector<MarkKey> marks;
  return marks;
}
std::optional<MarkKey> KeyOf(int fd, uint32_t recno) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return std::nullopt;
  return MarkKey{st.st_dev, st.st_ino, recno};
}

}  // namespace

void SetBookHoldWaits(const BookHoldWaits& waits) { Waits() = waits; }

void SetBookHoldWait(BookHoldWait wait) { Wait() = std::move(wait); }

BookHold BookHold::ForPrint(std::string_view reg, std::string_view folder) {
  BookHold hold;
  const int book = reg.size() == 1 ? BookIndex(reg[0]) : -1;
  const std::string file = ParacFile(folder);
  if (book < 0) {
    hold.refusal_ = "Registro sconosciuto.";
    return hold;
  }
  if (file.empty()) {
    hold.held_ = true;
    return hold;
  }
  hold.fd_ = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
  if (hold.fd_ < 0) {
    hold.refusal_ = std::string("Impossibile riservare il ") + kBooks[book].name + " per la stampa: " +
                    std::strerror(errno) + ".";
    return hold;
  }
  const auto until = std::chrono::steady_clock::now() + Waits().print;
  for (;;) {
    const int err = SetByte(hold.fd_, F_WRLCK, book);
    if (err == 0) {
      hold.held_ = true;
      return hold;
    }
    if (!Busy(err) || std::chrono::steady_clock::now() >= until) {
      const std::string name = kBooks[book].name;
      hold.refusal_ =
          !Busy(err)                                    ? "Impossibile riservare il " + name + " per la stampa: " +
                                                               std::strerror(err) + "."
          : HeldElsewhere(hold.fd_, book) == F_WRLCK ? "La stampa definitiva del " + name +
                                                               " è già in corso su un'altra postazione."
                                                         : "Un movimento del " + name +
                                                               " è in corso di registrazione su un'altra "
                                                               "postazione:\rripetere la stampa tra qualche istante.";
      hold.Release();
      return hold;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

BookHold BookHold::ForSave(std::string_view type, std::string_view folder) {
  BookHold hold;
  std::vector<int> books = {BookIndex('G')};
  const char own = type == "O" ? 'V' : type.size() == 1 ? type[0] : ' ';
  if (const int b = BookIndex(own); own != 'G' && b >= 0) books.push_back(b);
  const std::string file = ParacFile(folder);
  if (file.empty()) {
    hold.held_ = true;
    return hold;
  }
  hold.fd_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (hold.fd_ < 0) {
    hold.refusal_ = std::string("Impossibile leggere l'avanzamento delle stampe dei registri: ") +
                    std::strerror(errno) + ".";
    return hold;
  }
  const auto until = std::chrono::steady_clock::now() + Waits().save;
  int busy = 0;
  int err = 0;
  // Every book or none; true when held.
  const auto holdBooks = [&] {
    for (const int b : books) {
      err = SetByte(hold.fd_, F_RDLCK, b);
      if (err != 0) {
        busy = b;
        break;
      }
    }
    if (err == 0) return true;
    for (const int b : books) SetByte(hold.fd_, F_UNLCK, b);
    return false;
  };
  const auto waitedOut = [&] { return !Busy(err) || std::chrono::steady_clock::now() >= until; };
  const auto printing = [&] {
    return std::string("È in corso la stampa definitiva del ") + kBooks[busy].name + " su un'altra postazione";
  };
  bool stopped = false;
  if (!holdBooks() && !waitedOut()) {
    if (const BookHoldWait& wait = Wait()) {
      stopped = !wait([&]() -> std::optional<std::string> {
        if (holdBooks() || waitedOut()) return std::nullopt;
        return printing() + ":\rl'operazione prosegue al suo termine.";
      });
    } else {
      do {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      } while (!holdBooks() && !waitedOut());
    }
  }
  if (err == 0 && !stopped) {
    hold.held_ = true;
    return hold;
  }
  hold.refusal_ = !Busy(err) ? std::string("Impossibile leggere l'avanzamento delle stampe dei registri: ") +
                                   std::strerror(err) + "."
                             : printing() + ".";
  hold.Release();
  return hold;
}

BookHold::BookHold(BookHold&& other) noexcept
    : fd_(other.fd_), held_(other.held_), refusal_(std::move(other.refusal_)) {
  other.fd_ = -1;
  other.held_ = false;
}

BookHold& BookHold::operator=(BookHold&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = other.fd_;
    held_ = other.held_;
    refusal_ = std::move(other.refusal_);
    other.fd_ = -1;
    other.held_ = false;
  }
  return *this;
}

BookHold::~BookHold() { Release(); }

// Closing the descriptor lets every lock taken through it go.
void BookHold::Release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  held_ = false;
}

EntryProposalMark EntryProposalMark::Take(std::string_view folder, uint32_t recno) {
  EntryProposalMark mark;
  const std::string file = ParacFile(folder);
  if (file.empty() || recno == 0) return mark;
  mark.fd_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (mark.fd_ < 0) return mark;
  struct flock fl = MarkOf(F_RDLCK, recno);
  int err = 0;
  while (fcntl(mark.fd_, F_OFD_SETLK, &fl) != 0 && (err = errno) == EINTR) {
  }
  const std::optional<MarkKey> key = KeyOf(mark.fd_, recno);
  if (err != 0 || !key) {
    mark.Release();
    return mark;
  }
  mark.recno_ = recno;
  OwnMarks().push_back(*key);
  return mark;
}

EntryProposalMark::Where EntryProposalMark::Of(std::string_view folder, uint32_t recno) {
  const std::string file = ParacFile(folder);
  if (file.empty() || recno == 0) return Where::kNowhere;
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Where::kNowhere;
  struct flock fl = MarkOf(F_WRLCK, recno);
  const bool held = fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
  const std::optional<MarkKey> key = KeyOf(fd, recno);
  ::close(fd);
  if (!held) return Where::kNowhere;
  const std::vector<MarkKey>& own = OwnMarks();
  return key && std::find(own.begin(), own.end(), *key) != own.end() ? Where::kHere : Where::kElsewhere;
}

EntryProposalMark::EntryProposalMark(EntryProposalMark&& other) noexcept : fd_(other.fd_), recno_(other.recno_) {
  other.fd_ = -1;
  other.recno_ = 0;
}

EntryProposalMark& EntryProposalMark::operator=(EntryProposalMark&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = other.fd_;
    recno_ = other.recno_;
    other.fd_ = -1;
    other.recno_ = 0;
  }
  return *this;
}

EntryProposalMark::~EntryProposalMark() { Release(); }

// Closing the descriptor lets the mark go.
void EntryProposalMark::Release() {
  if (fd_ < 0) return;
  if (recno_ != 0) {
    std::vector<MarkKey>& own = OwnMarks();
    if (const std::optional<MarkKey> key = KeyOf(fd_, recno_)) {
      if (const auto it = std::find(own.begin(), own.end(), *key); it != own.end()) own.erase(it);
    }
  }
  ::close(fd_);
  fd_ = -1;
  recno_ = 0;
}

}  // namespace settings

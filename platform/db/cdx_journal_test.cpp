#include "platform/db/cdx_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/cdx_page.h"
#include "platform/db/file_io.h"
#include "platform/testing/tempdir.h"

namespace db::cdx {
namespace {

off_t JournalSize(const std::string& indexPath) {
  struct stat st {};
  return ::stat(Journal::PathOf(indexPath).c_str(), &st) == 0 ? st.st_size : -1;
}

std::vector<uint8_t> PageOf(uint32_t n, char fill) {
  std::vector<uint8_t> page(kPageSize, static_cast<uint8_t>(fill));
  std::memcpy(page.data(), &n, sizeof n);
  return page;
}

// An index file of `pages` pages, each PageOf(its number, 'a'), open for
// writing (-1: it could not be made).
int IndexOfPages(const std::string& path, uint32_t pages) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  for (uint32_t p = 0; fd >= 0 && p < pages; ++p) {
    const std::vector<uint8_t> page = PageOf(p, 'a');
    if (!file_io::WriteAll(fd, page.data(), page.size(), uint64_t{p} * kPageSize)) return -1;
  }
  return fd;
}

// A batch of many pages goes into the journal in several writes: every page
// saved comes back whole and as it was, and pages past the size at the start
// are not saved. A side file cut inside the entries its run counts (by a
// power cut, or another program) is not taken, wherever the cut falls.
TEST(CdxJournalTest, ManyPagesSavedInPiecesComeBackWhole) {
  testing_support::TempDir dir;
  const std::string path = dir.file("many.cdx");
  constexpr uint32_t kPages = 400;
  const int fd = IndexOfPages(path, kPages);
  ASSERT_GE(fd, 0);
  std::unique_ptr<Journal> journal;
  ASSERT_TRUE(Journal::Open(path, fd, &journal).ok());
  ASSERT_TRUE(journal->Start(7, 3, uint64_t{kPages} * kPageSize).ok());
  ASSERT_TRUE(journal->WriteStart().ok());
  // Every other page through the mapping's stand-in, the rest read from the
  // file; the last pages lie past the size the journal started with.
  std::vector<uint32_t> offsets;
  for (uint32_t p = 1; p < kPages + 20; ++p) offsets.push_back(p * kPageSize);
  ASSERT_TRUE(journal
                  ->SavePages(offsets,
                              [](uint32_t off, uint8_t* image) {
                                if (off / kPageSize % 2 == 0) return false;
                                const std::vector<uint8_t> page = PageOf(off / kPageSize, 'a');
                                std::memcpy(image, page.data(), page.size());
                                return true;
                              })
                  .ok());
  // Saved once: a second save of the same pages writes nothing.
  const off_t size = JournalSize(path);
  ASSERT_TRUE(journal->SavePages(offsets, nullptr).ok());
  journal.reset();
  for (uint32_t p = 0; p < kPages; ++p) {
    const std::vector<uint8_t> page = PageOf(p, 'z');
    ASSERT_TRUE(file_io::WriteAll(fd, page.data(), page.size(), uint64_t{p} * kPageSize));
  }

  Journal::Contents contents;
  ASSERT_TRUE(Journal::Resume(path, fd, 3, &contents, &journal).ok());
  journal.reset();
  EXPECT_EQ(contents.startSize, uint64_t{kPages} * kPageSize);
  EXPECT_EQ(contents.startRecords, 7u);
  ASSERT_EQ(contents.pages.size(), kPages - 1);
  for (const auto& [off, image] : contents.pages) ASSERT_EQ(image, PageOf(off / kPageSize, 'a')) << off;
  EXPECT_EQ(JournalSize(path), size);

  // Cut inside an entry past the first write (more than 64 KB in), between
  // two entries, inside the first one.
  constexpr off_t kEntry = 9 + kPageSize + 8;
  for (const off_t cut : {off_t{100000}, 64 + 3 * kEntry, off_t{64 + 20}}) {
    ASSERT_EQ(::truncate(Journal::PathOf(path).c_str(), cut), 0);
    EXPECT_TRUE(Journal::Resume(path, fd, 3, &contents, &journal).IsCorrupt()) << cut;
    EXPECT_FALSE(journal) << cut;
  }
  ::close(fd);
}

// Another program cuts the side file short under a writer that copies its
// entries through a mapping: the writer neither faults nor fails, and its
// next run is whole.
TEST(CdxJournalTest, ASideFileCutShortUnderTheWriterIsWrittenAgain) {
  testing_support::TempDir dir;
  const std::string path = dir.file("cut.cdx");
  constexpr uint32_t kPages = 40;
  const int fd = IndexOfPages(path, kPages);
  ASSERT_GE(fd, 0);
  const auto fromFile = [](uint32_t off, uint8_t* image) {
    const std::vector<uint8_t> page = PageOf(off / kPageSize, 'a');
    std::memcpy(image, page.data(), page.size());
    return true;
  };
  std::unique_ptr<Journal> journal;
  ASSERT_TRUE(Journal::Open(path, fd, &journal).ok());
  ASSERT_TRUE(journal->Start(7, 3, uint64_t{kPages} * kPageSize).ok());
  ASSERT_TRUE(journal->WriteStart().ok());
  ASSERT_TRUE(journal->SavePages({kPageSize, 2 * kPageSize}, fromFile).ok());
  ASSERT_EQ(::truncate(Journal::PathOf(path).c_str(), 0), 0);
  ASSERT_TRUE(journal->SavePages({3 * kPageSize, 4 * kPageSize}, fromFile).ok());
  ASSERT_TRUE(journal->End().ok());
  ASSERT_EQ(::truncate(Journal::PathOf(path).c_str(), 0), 0);
  ASSERT_TRUE(journal->Start(7, 4, uint64_t{kPages} * kPageSize).ok());
  ASSERT_TRUE(journal->WriteStart().ok());
  ASSERT_TRUE(journal->SavePages({5 * kPageSize, 6 * kPageSize}, fromFile).ok());
  journal.reset();
  Journal::Contents contents;
  ASSERT_TRUE(Journal::Resume(path, fd, 4, &contents, &journal).ok());
  ASSERT_EQ(contents.pages.size(), 2u);
  for (const auto& [off, image] : contents.pages) EXPECT_EQ(image, PageOf(off / kPageSize, 'a')) << off;
  EXPECT_TRUE(contents.pages.contains(5 * kPageSize));
  EXPECT_TRUE(contents.pages.contains(6 * kPageSize));
  ::close(fd);
}

// The next journal of a side file in the same process writes through the
// mapping the last one left: a side file cut short meanwhile, or removed and
// made again (another file under the same name), still gets each run whole,
// and a journal of one index never writes into another's side file.
TEST(CdxJournalTest, ASideFileCutOrMadeAgainBetweenJournalsGetsEachRunWhole) {
  testing_support::TempDir dir;
  constexpr uint32_t kPages = 40;
  const std::string path = dir.file("again.cdx"), other = dir.file("other.cdx");
  const int fd = IndexOfPages(path, kPages), otherFd = IndexOfPages(other, kPages);
  ASSERT_GE(fd, 0);
  ASSERT_GE(otherFd, 0);
  const auto fromFile = [](uint32_t off, uint8_t* image) {
    const std::vector<uint8_t> page = PageOf(off / kPageSize, 'a');
    std::memcpy(image, page.data(), page.size());
    return true;
  };
  // A run of `page` left live by a journal that then closes.
  const auto run = [&](int index, const std::string& at, uint32_t commits, uint32_t page) {
    std::unique_ptr<Journal> journal;
    ASSERT_TRUE(Journal::Open(at, index, &journal).ok());
    ASSERT_TRUE(journal->Start(7, commits, uint64_t{kPages} * kPageSize).ok());
    ASSERT_TRUE(journal->WriteStart().ok());
    ASSERT_TRUE(journal->SavePages({page * kPageSize}, fromFile).ok());
  };
  const auto expectRun = [&](int index, const std::string& at, uint32_t commits, uint32_t page) {
    std::unique_ptr<Journal> journal;
    Journal::Contents contents;
    ASSERT_TRUE(Journal::Resume(at, index, commits, &contents, &journal).ok()) << page;
    ASSERT_EQ(contents.pages.size(), 1u) << page;
    EXPECT_EQ(contents.pages.begin()->first, page * kPageSize);
    EXPECT_EQ(contents.pages.begin()->second, PageOf(page, 'a'));
  };
  ASSERT_NO_FATAL_FAILURE(run(fd, path, 3, 1));
  ASSERT_NO_FATAL_FAILURE(run(otherFd, other, 5, 9));
  ASSERT_NO_FATAL_FAILURE(expectRun(fd, path, 3, 1));
  ASSERT_EQ(::truncate(Journal::PathOf(path).c_str(), 0), 0);
  ASSERT_NO_FATAL_FAILURE(run(fd, path, 4, 2));
  ASSERT_NO_FATAL_FAILURE(expectRun(fd, path, 4, 2));
  Journal::Remove(path);
  ASSERT_NO_FATAL_FAILURE(run(fd, path, 5, 3));
  ASSERT_NO_FATAL_FAILURE(expectRun(fd, path, 5, 3));
  ASSERT_NO_FATAL_FAILURE(expectRun(otherFd, other, 5, 9));
  ::close(fd);
  ::close(otherFd);
}

// The side file serves run after run: a run is only what was written since
// its start, never what an earlier run left further on (its entries lie where
// the new run's would), a run that ended is nobody's, and a run is the index's
// only under the commit counter it carries, which follows the index while
// the run goes on.
TEST(CdxJournalTest, ARunIsToldFromEarlierRunsOfTheSameIndex) {
  testing_support::TempDir dir;
  const std::string path = dir.file("runs.cdx");
  const int fd = IndexOfPages(path, 40);
  ASSERT_GE(fd, 0);
  std::unique_ptr<Journal> journal;
  ASSERT_TRUE(Journal::Open(path, fd, &journal).ok());
  ASSERT_TRUE(journal->Start(7, 3, 40 * kPageSize).ok());
  ASSERT_TRUE(journal->WriteStart().ok());
  for (uint32_t p = 1; p <= 30; ++p) ASSERT_TRUE(journal->SavePages(p * kPageSize, kPageSize, nullptr).ok());
  ASSERT_TRUE(journal->End().ok());
  std::unique_ptr<Journal> resumed;
  Journal::Contents contents;
  EXPECT_TRUE(Journal::Resume(path, fd, 3, &contents, &resumed).IsNotFound()) << "an ended run";
  // The next run saves the same pages first (its entries land where the
  // earlier run's did) and fewer of them.
  ASSERT_TRUE(journal->Start(7, 4, 40 * kPageSize).ok());
  ASSERT_TRUE(journal->WriteStart().ok());
  ASSERT_TRUE(journal->NoteRecord(2, nullptr).ok());
  for (uint32_t p = 1; p <= 3; ++p) ASSERT_TRUE(journal->SavePages(p * kPageSize, kPageSize, nullptr).ok());
  ASSERT_TRUE(Journal::Resume(path, fd, 4, &contents, &resumed).ok());
  EXPECT_EQ(contents.pages.size(), 3u);
  EXPECT_EQ(contents.records.size(), 1u);
  EXPECT_TRUE(Journal::Resume(path, fd, 2, &contents, &resumed).IsNotFound()) << "not this index's run";
  EXPECT_TRUE(Journal::Resume(path, fd, 5, &contents, &resumed).IsNotFound()) << "the index moved on";
  // A batch moves the counter: the run follows, one step ahead of the index.
  ASSERT_TRUE(journal->SetCommits(5).ok());
  ASSERT_TRUE(Journal::Resume(path, fd, 4, &contents, &resumed).ok());
  ASSERT_TRUE(Journal::Resume(path, fd, 5, &contents, &resumed).ok());
  EXPECT_EQ(contents.pages.size(), 3u);
  // A copy of a live run, put back after later runs: the index moved on.
  const std::string copy = testing_support::ReadFileBytes(Journal::PathOf(path));
  ASSERT_TRUE(journal->End().ok());
  ASSERT_TRUE(journal->Start(7, 6, 40 * kPageSize).ok());
  ASSERT_TRUE(journal->WriteStart().ok());
  ASSERT_TRUE(journal->End().ok());
  testing_support::WriteFileBytes(Journal::PathOf(path), copy);
  EXPECT_TRUE(Journal::Resume(path, fd, 7, &contents, &resumed).IsNotFound());
  ::close(fd);
}

}  // namespace
}  // namespace db::cdx

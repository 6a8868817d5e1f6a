/*
 * Runs EXPORTCSV against real files in a temporary folder and compares the bytes on disk, the
 * return value and the messages shown. The fixture routes messages into a recording sink, so a
 * question is answered ahead with AnswerNext and its text is read after the call. The
 * parameterised cases also pass the file through Python's csv module, so that the columns are
 * judged by an independent reader; they need a Python interpreter.
 */
#include "exchange/exportcsv.h"

#include <sys/stat.h>

#include <array>
#include <cstdio>

#include <gtest/gtest.h>

#include "platform/db/storage_test_util.h"
#include "platform/rt/messages.h"
#include "platform/testing/tempdir.h"

namespace exportcsv_test {

using exchange::CsvQuoting;
using exchange::CsvRow;
using exchange::EXPORTCSV;
using Event = rt::RecordingSink::Event;
using testing_support::ReadFileBytes;
using testing_support::TempDir;
using testing_support::WriteFileBytes;

// The rows another CSV reader (Python's csv module) finds in a file: one
// line per row, values joined by "|".
std::string ReadBack(const std::string& path, char separator) {
  // The script takes two lines because Python allows no for statement after an import on the same
  // line. newline='' hands a CR LF inside a quoted value to the csv reader untouched, and the
  // single quotes keep a ";" separator from ending the shell command; the path itself must hold no
  // single quote.
  const std::string command = storage_test::Python() + " -c \"import csv,sys\nfor r in csv.reader(open(sys.argv[1], newline='', "
                              "encoding='cp1252'), delimiter=sys.argv[2]): print('|'.join(r))\" '" +
                              path + "' '" + std::string(1, separator) + "'";
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  // An empty result does not match any expected text, so the caller's comparison reports the
  // failure.
  if (pipe == nullptr) return out;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0) out.append(buf.data(), n);
  ::pclose(pipe);
  return out;
}

class ExportCsvTest : public ::testing::Test {
 protected:
  TempDir tmp_;
  rt::RecordingSink sink_;
  // Must stay below sink_: members are built in order of declaration and destroyed in reverse, so
  // the sink outlives the object that refers to it.
  rt::ScopedMessageSink scoped_{sink_};
};

TEST_F(ExportCsvTest, NewFileHoldsEveryRowInWindows1252WithCrLf) {
  // The empty third row must leave no blank line, and each accented letter, two bytes in UTF-8,
  // must come out as one: "à" as E0, "ì" as EC.
  const std::vector<CsvRow> rows = {{"ID", "Città"}, {"1", "Forlì"}, {}, {"2", "Bra"}};
  ASSERT_TRUE(EXPORTCSV(true, tmp_.path(), "x.csv", rows, ",", CsvQuoting::kPeerLayout));
  EXPECT_EQ(ReadFileBytes(tmp_.file("x.csv")), "ID,Citt\xe0\r\n1,Forl\xec\r\n2,Bra\r\n");
  EXPECT_TRUE(sink_.Entries().empty());
}

TEST_F(ExportCsvTest, ExistingFileIsReplacedOrAppendedToWithoutItsHeader) {
  const std::string path = tmp_.file("x.csv");
  const std::vector<CsvRow> rows = {{"H"}, {"a"}};
  ASSERT_TRUE(WriteFileBytes(path, "old\r\n"));

  // The answer is queued before the call that asks. No keeps the old line and adds from the second
  // row on, so "H" is missing from the result.
  sink_.AnswerNext(false);
  ASSERT_TRUE(EXPORTCSV(true, tmp_.path(), "x.csv", rows, ",", CsvQuoting::kPeerLayout));
  EXPECT_EQ(ReadFileBytes(path), "old\r\na\r\n");
  EXPECT_EQ(sink_.Texts(Event::Question),
            std::vector<std::string>{"Il file " + path + " esiste già !\rVuoi sostituirlo con i nuovi dati ?\r\r"
                                     "Rispondendo 'NO' i nuovi dati saranno aggiunti agli esistenti nel file."});

  // Starts from the file the append left: both "old" and the earlier "a" must be gone.
  sink_.AnswerNext(true);
  ASSERT_TRUE(EXPORTCSV(true, tmp_.path(), "x.csv", rows, ",", CsvQuoting::kPeerLayout));
  EXPECT_EQ(ReadFileBytes(path), "H\r\na\r\n");
}

// The folder setting with or without its separator, stored with "\" by the
// Windows program: the file always lands inside the folder.
TEST_F(ExportCsvTest, FileNameIsJoinedToTheFolder) {
  ASSERT_EQ(::mkdir(tmp_.file("exp").c_str(), 0777), 0);
  const std::string withoutSlash = tmp_.file("exp");
  // The file is removed before each round, since one left by the previous form of the folder would
  // bring up the replace question.
  for (const std::string& folder : {withoutSlash, withoutSlash + "/", withoutSlash + "\\"}) {
    ::unlink(tmp_.file("exp/x.csv").c_str());
    ASSERT_TRUE(EXPORTCSV(true, folder, "x.csv", {{"a"}}, ",", CsvQuoting::kPeerLayout)) << folder;
    EXPECT_EQ(ReadFileBytes(tmp_.file("exp/x.csv")), "a\r\n") << folder;
    // "expx.csv" is the name that plain concatenation of folder and file name would give.
    EXPECT_NE(::access(tmp_.file("expx.csv").c_str(), F_OK), 0) << folder;
  }
}

TEST_F(ExportCsvTest, RefusalsWriteNothingAndSaySo) {
  EXPECT_FALSE(EXPORTCSV(false, tmp_.path(), "x.csv", {{"a"}}, ",", CsvQuoting::kPeerLayout));
  EXPECT_NE(::access(tmp_.file("x.csv").c_str(), F_OK), 0);
  EXPECT_TRUE(sink_.Entries().empty());

  EXPECT_FALSE(EXPORTCSV(true, "  ", "x.csv", {{"a"}}, ",", CsvQuoting::kPeerLayout));
  EXPECT_EQ(sink_.Texts(Event::Error),
            std::vector<std::string>{"Indicare la destinazione del file di esportazione dati !"});

  // Drops the previous error, so that the list below holds the message of this call alone.
  sink_.Clear();
  EXPECT_FALSE(EXPORTCSV(true, tmp_.file("missing"), "x.csv", {{"a"}}, ",", CsvQuoting::kPeerLayout));
  EXPECT_EQ(sink_.Texts(Event::Error),
            std::vector<std::string>{"Imposssibile esportare i dati sul file '" + tmp_.file("missing/x.csv") + "' !"});
}

// Values that hold the separator, quotes or line ends: the columns of a
// line never shift, whichever layout the file keeps.
struct QuotingCase {
  CsvQuoting quoting;
  char separator;
  CsvRow values;
  std::string line;      // as written, without CR LF
  std::string readBack;  // what a CSV reader finds, values joined by "|"
};

class ExportCsvQuotingTest : public ExportCsvTest, public ::testing::WithParamInterface<QuotingCase> {};

TEST_P(ExportCsvQuotingTest, ColumnsNeverShift) {
  const QuotingCase& c = GetParam();
  // One header cell per value, so both lines have the same number of columns; "H" needs no quoting
  // in either layout.
  const CsvRow header(c.values.size(), "H");
  ASSERT_TRUE(EXPORTCSV(true, tmp_.path(), "x.csv", {header, c.values}, std::string(1, c.separator), c.quoting));
  const std::string bytes = ReadFileBytes(tmp_.file("x.csv"));
  const std::string headerLine = exchange::CsvLine(header, std::string(1, c.separator), c.quoting) + "\r\n";
  EXPECT_EQ(bytes, headerLine + c.line + "\r\n");
  const std::string read = ReadBack(tmp_.file("x.csv"), c.separator);
  // The header holds no line break, so the first one found ends it; later ones may belong to a
  // quoted value. The final one comes from Python's print.
  EXPECT_EQ(read.substr(read.find('\n') + 1), c.readBack + "\n");
}

// Each replaced character gives its own blank, so "SRL, ROSSI" ends up with two in a row and CR LF
// becomes two. An empty last value keeps the separator before it, so the column count holds:
// "A;B", "C" and an empty value give "A B;C;".
INSTANTIATE_TEST_SUITE_P(
    Cases, ExportCsvQuotingTest,
    ::testing::Values(
        // A spreadsheet file: the value is quoted, its quotes doubled.
        QuotingCase{CsvQuoting::kRfc4180, ';', {"ROSSI; BIANCHI", "via \"Roma\"", "x"},
                    "\"ROSSI; BIANCHI\";\"via \"\"Roma\"\"\";x", "ROSSI; BIANCHI|via \"Roma\"|x"},
        QuotingCase{CsvQuoting::kRfc4180, ',', {"a,b", "riga1\r\nriga2", ""},
                    "\"a,b\",\"riga1\r\nriga2\",", "a,b|riga1\r\nriga2|"},
        QuotingCase{CsvQuoting::kRfc4180, ',', {"plain", "semi;colon"}, "plain,semi;colon", "plain|semi;colon"},
        // A peer's file: never quoted, the separator and line ends become blanks.
        QuotingCase{CsvQuoting::kPeerLayout, ',', {"SRL, ROSSI", "a\r\nb", "x"}, "SRL  ROSSI,a  b,x",
                    "SRL  ROSSI|a  b|x"},
        QuotingCase{CsvQuoting::kPeerLayout, ';', {"A;B", "C", ""}, "A B;C;", "A B|C|"},
        QuotingCase{CsvQuoting::kPeerLayout, ',', {"BAR \"ITALIA\"", "y"}, "BAR \"ITALIA\",y", "BAR \"ITALIA\"|y"}));

}  // namespace exportcsv_test

/*
 * Builds CSV lines in one of two layouts and writes them to a file in the export folder. The
 * longer EXPORTCSV settles the folder, asks whether an existing file is to be replaced or
 * extended, and builds all the output in memory before it opens the file. It then hands the bytes
 * to Replace or Append, which both report failure as false. The shorter one only supplies the
 * folder from the settings.
 */
#include "exchange/exportcsv.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "base/folders.h"
#include "base/globals.h"
#include "base/msgbox.h"
#include "platform/rt/text.h"

namespace exchange {
namespace {

// This layout has no quotes, so whatever could split a value becomes a blank: "a;b" turns into "a
// b". A separator of several characters gives one blank, while CR LF gives two.
std::string PeerValue(std::string_view value, std::string_view separator) {
  std::string out;
  out.reserve(value.size());
  for (size_t i = 0; i < value.size();) {
    // An empty separator would match at each position and advance by zero, so without the first
    // test the loop would never end.
    if (!separator.empty() && value.substr(i, separator.size()) == separator) {
      out += ' ';
      i += separator.size();
    } else {
      out += value[i] == '\r' || value[i] == '\n' ? ' ' : value[i];
      ++i;
    }
  }
  return out;
}

// Adds quotes only where the value needs them and doubles the quotes inside: 5" tubo becomes "5""
// tubo".
std::string QuotedValue(const std::string& value, std::string_view separator) {
  const bool needsQuotes = (!separator.empty() && value.find(separator) != std::string::npos) ||
                           value.find_first_of("\"\r\n") != std::string::npos;
  if (!needsQuotes) return value;
  std::string out = "\"";
  for (char c : value) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  // write may take fewer bytes than asked, so each round goes on from what is done. An interrupted
  // call is repeated; a result of zero counts as failure, which keeps the loop from spinning.
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// A new file in place of `path`, taking its place only once complete.
bool Replace(const std::string& path, const std::string& bytes) {
  const std::string temp = path + ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  // The data is forced to disk before the rename, so that the final name does not come to point at
  // contents still unwritten.
  const bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  // The order matters: close always runs, and the rename only happens if writing, syncing and
  // closing all succeeded.
  if (::close(fd) != 0 || !ok || std::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

bool Append(const std::string& path, const std::string& bytes) {
  // Without O_CREAT the call fails if the file has disappeared since EXPORTCSV found it.
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = WriteAll(fd, bytes);
  return ::close(fd) == 0 && ok;
}

}  // namespace

std::string CsvLine(const CsvRow& row, std::string_view separator, CsvQuoting quoting) {
  std::string line;
  for (size_t i = 0; i < row.size(); ++i) {
    if (i > 0) line += separator;
    line += quoting == CsvQuoting::kPeerLayout ? PeerValue(row[i], separator) : QuotedValue(row[i], separator);
  }
  return line;
}

bool EXPORTCSV(bool run, std::string_view exportFolder, std::string_view fileName, const std::vector<CsvRow>& rows,
               std::string_view separator, CsvQuoting quoting) {
  if (!run) return false;
  const std::string folder = shell::ExportFolderFrom(exportFolder);
  if (folder.empty()) {
    shell::ERROR("Indicare la destinazione del file di esportazione dati !");
    return false;
  }
  const std::string path = shell::InFolder(folder, fileName);
  struct stat st;
  bool append = false;
  // When stat finds nothing no question is asked, and append stays false, so Replace creates the
  // file.
  if (::stat(path.c_str(), &st) == 0) {
    // Yes means replace; any other answer adds to the file, and none of them cancels the export.
    append = !shell::CONFERMA("Il file " + path + " esiste già !\rVuoi sostituirlo con i nuovi dati ?\r\r" +
                              "Rispondendo 'NO' i nuovi dati saranno aggiunti agli esistenti nel file.");
  }
  std::string bytes;
  // Appending starts from the second row, so a heading in the first is not repeated in the middle
  // of the file. Rows without values produce no line.
  for (size_t i = append ? 1 : 0; i < rows.size(); ++i) {
    if (rows[i].empty()) continue;
    bytes += rt::Utf8ToCp1252(CsvLine(rows[i], separator, quoting));
    bytes += "\r\n";
  }
  if (!(append ? Append(path, bytes) : Replace(path, bytes))) {
    shell::ERROR("Imposssibile esportare i dati sul file '" + path + "' !");
    return false;
  }
  return true;
}

bool EXPORTCSV(bool run, std::string_view fileName, const std::vector<CsvRow>& rows, std::string_view separator,
               CsvQuoting quoting) {
  return EXPORTCSV(run, shell::Glob().settings.expDat, fileName, rows, separator, quoting);
}

}  // namespace exchange

// Helpers for the storage tests: running the other readers and writers of
// our table files (python3-dbf, python3-dbfread) and dumping a table in one
// canonical text form that both sides can print.
#pragma once

#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/db/dbf_file.h"
#include "platform/rt/date.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "platform/testing/tempdir.h"

namespace storage_test {

struct CommandResult {
  int exitCode = -1;
  std::string output;
};

// Runs a shell command and collects its standard output.
inline CommandResult RunCommand(const std::string& command) {
  CommandResult r;
  FILE* p = ::popen(command.c_str(), "r");
  if (p == nullptr) return r;
  char buf[4096];
  size_t n = 0;
  while ((n = ::fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
  const int st = ::pclose(p);
  r.exitCode = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

// The Debian interpreter, where the python3-dbf and python3-dbfread packages live.
inline std::string Python() {
  return ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
}

// Writes `script` into `dir` and runs it with the arguments.
inline CommandResult RunPython(const testing_support::TempDir& dir, const std::string& script,
                               const std::string& args) {
  const std::string path = dir.file("script.py");
  testing_support::WriteFileBytes(path, script);
  return RunCommand(Python() + " " + path + " " + args + " 2>&1");
}

inline std::string Hex(std::string_view bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (const unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// The canonical dump, one line per live record, fields separated by "|":
// C and M as hex of their Windows-1252 bytes (C without trailing blanks),
// N F as the number with six decimals, D as YYYYMMDD or "", L as T / F.
// The same format is printed by the python scripts below.
inline std::string DumpOurs(db::DbfFile& t) {
  std::string out;
  std::string rec;
  const uint32_t n = t.RecordCount();
  for (uint32_t r = 1; r <= n; ++r) {
    if (!t.ReadRecord(r, &rec).ok()) return out + "READ ERROR\n";
    if (db::DbfFile::IsDeleted(rec)) continue;
    for (int i = 0; i < t.FieldCount(); ++i) {
      db::Value v;
      if (!t.GetValue(rec, i, &v).ok()) return out + "VALUE ERROR\n";
      if (i > 0) out += "|";
      const char type = t.Fields()[i].type;
      if (type == 'C') {
        out += Hex(rt::Utf8ToCp1252(rt::RTrim(std::get<std::string>(v))));
      } else if (type == 'M' || type == 'G') {
        out += Hex(rt::Utf8ToCp1252(std::get<std::string>(v)));
      } else if (type == 'N' || type == 'F') {
        out += rt::FormatFixed(std::get<double>(v), 6);
      } else if (type == 'D') {
        out += rt::AllTrim(rt::DTOS(std::get<rt::Date>(v)));
      } else if (type == 'L') {
        out += std::get<bool>(v) ? "T" : "F";
      }
    }
    out += "\n";
  }
  return out;
}

inline const char* kDbfreadDump = R"PY(
import sys, dbfread
t = dbfread.DBF(sys.argv[1], encoding='latin-1')
for r in t:
    out = []
    for f in t.fields:
        if f.name == '_NullFlags':
            continue
        v = r[f.name]
        if f.type == 'C':
            out.append((v or '').rstrip(' ').encode('latin-1').hex())
        elif f.type in 'MG':
            out.append((v if isinstance(v, bytes) else (v or '').encode('latin-1')).hex())
        elif f.type in 'NF':
            out.append('%.6f' % (v or 0))
        elif f.type == 'D':
            out.append(v.strftime('%Y%m%d') if v else '')
        elif f.type == 'L':
            out.append('T' if v else 'F')
    print('|'.join(out))
)PY";

inline const char* kPythonDbfDump = R"PY(
import sys, dbf
t = dbf.Table(sys.argv[1])
t.open(dbf.READ_ONLY)
for r in t:
    if dbf.is_deleted(r):
        continue
    out = []
    for name in t.field_names:
        kind = chr(t.field_info(name)[0])
        v = r[name]
        if kind == 'C':
            out.append((v or '').rstrip(' ').encode('cp1252').hex())
        elif kind == 'M':
            out.append((v or '').encode('cp1252').hex())
        elif kind in 'NF':
            out.append('%.6f' % (v or 0))
        elif kind == 'D':
            out.append(v.strftime('%Y%m%d') if v else '')
        elif kind == 'L':
            out.append('T' if v else 'F')
    print('|'.join(out))
t.close()
)PY";

}  // namespace storage_test

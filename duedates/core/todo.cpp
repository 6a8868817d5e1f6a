#include "duedates/core/todo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <variant>

#include "data/strufilapp.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace duedates {

TODO::TODO(std::string_view file, bool shared, bool readOnly)
    : data::DataTable(*data::FindTable("TODO"), file, shared, readOnly) {}

rt::Date TODO::Day(std::string_view field) const {
  const db::Value v = FieldGet(field);
  const auto* d = std::get_if<rt::Date>(&v);
  return d != nullptr ? *d : rt::Date();
}

bool TODO::PutDay(std::string_view field, const rt::Date& v) { return FieldPut(field, db::Value(v)); }

std::string TODO::IDPAG() const { return FieldPos("IDPAG") == 0 ? std::string() : rt::AllTrim(Text("IDPAG")); }

bool TODO::KeepOwnPayment(double v, std::string_view payment) {
  return (FieldPos("IMPPAG") == 0 || PutNum("IMPPAG", v)) && (FieldPos("IDPAG") == 0 || PutText("IDPAG", payment)) &&
         (FieldPos("PAGPARZ") == 0 || PutText("PAGPARZ", ""));
}

// PAGPARZ holds each part as "link=amount;": a link is a year and a
// right-aligned protocol (PaymentLink), never holding either sign.
static std::string EncodeParts(std::vector<OwnPart>::const_iterator from, std::vector<OwnPart>::const_iterator to) {
  std::string text;
  for (; from != to; ++from) text += from->payment + "=" + rt::AllTrim(rt::Str(from->amount, 12, 2)) + ";";
  return text;
}

std::vector<OwnPart> TODO::FurtherParts() const {
  std::vector<OwnPart> parts;
  if (FieldPos("PAGPARZ") == 0) return parts;
  const std::string further = rt::RTrim(Text("PAGPARZ"));
  for (size_t at = 0; at < further.size();) {
    const size_t end = std::min(further.find(';', at), further.size());
    const std::string item = further.substr(at, end - at);
    at = end + 1;
    const size_t eq = item.rfind('=');
    if (eq == std::string::npos) continue;
    const std::string link = rt::AllTrim(item.substr(0, eq));
    const double amount = rt::Round(rt::Val(item.substr(eq + 1)), 2);
    if (!link.empty() && amount > 0) parts.push_back({link, amount});
  }
  return parts;
}

std::vector<OwnPart> TODO::OwnParts() const {
  std::vector<OwnPart> parts;
  const std::string first = IDPAG();
  const double firstAmount = rt::Round(IMPPAG(), 2);
  if (first.empty() || firstAmount <= 0) return parts;
  parts.push_back({first, firstAmount});
  for (OwnPart& p : FurtherParts()) parts.push_back(std::move(p));
  return parts;
}

bool TODO::KeepOwnParts(const std::vector<OwnPart>& parts) {
  if (parts.empty()) return KeepOwnPayment(0);
  // Room for all of them in PAGPARZ: settled later with a payment of its
  // own, every part moves there.
  const int pos = FieldPos("PAGPARZ");
  const size_t room = pos == 0 ? 0 : static_cast<size_t>(Field(pos - 1).len);
  if (parts.size() > 1 && EncodeParts(parts.begin(), parts.end()).size() > room) return false;
  return KeepOwnPaymentBeside(parts[0].amount, parts[0].payment, {parts.begin() + 1, parts.end()});
}

bool TODO::KeepOwnPaymentBeside(double v, std::string_view payment, const std::vector<OwnPart>& parts) {
  const int pos = FieldPos("PAGPARZ");
  const std::string further = EncodeParts(parts.begin(), parts.end());
  if (!further.empty() && (pos == 0 || further.size() > static_cast<size_t>(Field(pos - 1).len))) return false;
  return (FieldPos("IMPPAG") == 0 || PutNum("IMPPAG", rt::Round(v, 2))) &&
         (FieldPos("IDPAG") == 0 || PutText("IDPAG", payment)) && (pos == 0 || PutText("PAGPARZ", further));
}

// Right-trimmed only: a link keeps the blanks its protocol is padded with.
std::string TODO::IDINC() const { return FieldPos("IDINC") == 0 ? std::string() : rt::RTrim(Text("IDINC")); }

bool TODO::KeepBankCollection(double uncounted, std::string_view payment) {
  return (FieldPos("IMPINC") == 0 || PutNum("IMPINC", uncounted)) && (FieldPos("IDINC") == 0 || PutText("IDINC", payment));
}

bool TODO::BankPaymentToRecord() const { return IDINC() == kBankPaymentToRecord; }

std::string TODO::IDRATA() const { return FieldPos("IDRATA") == 0 ? std::string() : rt::AllTrim(Text("IDRATA")); }

bool TODO::IDRATA(std::string_view v) { return FieldPos("IDRATA") == 0 || PutText("IDRATA", v); }

rt::Date TODO::PlanDate() const { return FieldPos("DATAPIANO") == 0 ? rt::Date() : Day("DATAPIANO"); }

bool TODO::KeepPlanDate(const rt::Date& v) { return FieldPos("DATAPIANO") == 0 || PutDay("DATAPIANO", v); }

// A numeric field of a due date; 0 where its table has no such field.
static double DueNumber(const db::DbServer& todo, std::string_view field) {
  if (todo.FieldPos(field) == 0) return 0.0;
  const db::Value v = todo.FieldGet(field);
  const auto* n = std::get_if<double>(&v);
  return n != nullptr ? *n : 0.0;
}

double AskedAmount(const db::DbServer& todo) {
  // One of zero or less (a peer's agenda or an older folder can hold one)
  // asks what it says, so that every reader still leaves it out; what was
  // paid on an instalment lowers only a real one.
  const double amount = DueNumber(todo, "IMPORTO");
  if (amount <= 0) return amount;
  // An amount set by hand below what was paid on it asks nothing until the
  // payments are counted again.
  return std::max(0.0, rt::Round(amount - DueNumber(todo, "IMPACC"), 2));
}

double ShownAmount(const db::DbServer& todo) {
  const double asked = AskedAmount(todo);
  const db::Value ok = todo.FieldGet("OK");
  const auto* state = std::get_if<std::string>(&ok);
  const double amount = DueNumber(todo, "IMPORTO");
  if (state == nullptr || rt::AllTrim(*state) != kSettled || amount <= 0) return asked;
  // Its own payment and what the payments paid on it before fall short of
  // its amount: the clerk closed it for less.
  const double own = std::fabs(DueNumber(todo, "IMPPAG"));
  if (own > 0 && rt::Round(own + DueNumber(todo, "IMPACC") - amount, 2) < 0) return asked;
  return amount;
}

std::string NewInstalmentIdentity() {
  // Seeded once from the system's entropy: two workstations, or two
  // processes of one, never draw the same sequence.
  thread_local std::mt19937_64 draw{(static_cast<uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}()};
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(draw()));
  return text;
}

std::string PaymentLink(std::string_view year, std::string_view protocol) {
  // A payment stored without its protocol names no record: none, rather
  // than one that every such payment would share.
  if (rt::AllTrim(protocol).empty()) return {};
  return std::string(year) + rt::PadL(rt::AllTrim(protocol), kProtWidth);
}

bool SettleCurrent(TODO& todo, const rt::Date& date, bool receiptPaid) {
  // A receipt at the bank keeps its letter: a payment ends no presentation.
  return todo.OK(kSettled) && todo.DATA_OK(date) &&
         (!receiptPaid || rt::AllTrim(todo.RBOK()) == "G" || todo.RBOK("V"));
}

std::string ProtocolKey(std::string_view protocol) {
  std::string p = rt::AllTrim(protocol);
  if (p.size() > kProtWidth) p = p.substr(p.size() - kProtWidth);
  return rt::PadL(p, kProtWidth);
}

}  // namespace duedates

// The prints of the takings summaries: PRRICC the daily revenue per item
// ("Riepilogo Ricavi Giornalieri"), PRSTAC the takings and commissions per
// payment ("Riepilogo Incassi e Commissioni"), PRBSTA the statistics of
// takings and number of sales with their chart (landscape).
#ifndef ZUBO_TILL_TOTCORR_REPORTS_H_
#define ZUBO_TILL_TOTCORR_REPORTS_H_

#include <string>
#include <utility>
#include <vector>

#include "pdf/mdpdf.h"
#include "registry/registry_report.h"
#include "till/totcorr_logic.h"

namespace till {

class PRRICC : public pdf::MDPDF {
 public:
  explicit PRRICC(registry::ReportEnv env);
  bool STPDF(const std::string& file, const std::vector<TakingsRow>& rows, const std::string& from,
             const std::string& to);
  void HEADER(bool explicitCall) override;
  void Footer() override;

 private:
  registry::ReportEnv env_;
  std::string site_;
};

// A counter-sale payment method and its commission percentage.
struct PaymentCommission {
  std::string description;
  double commission = 0;
};
// The till's payment methods of PAGAMEN, in description order.
std::vector<PaymentCommission> CounterPayments();

class PRSTAC : public pdf::MDPDF {
 public:
  explicit PRSTAC(registry::ReportEnv env);
  // Rows of the period are printed by day and payment text.
  bool STPDF(const std::string& file, std::vector<TakingsRow> rows, const std::vector<PaymentCommission>& payments,
             const rt::Date& from, const rt::Date& to);
  void HEADER(bool explicitCall) override;
  void Footer() override;

 private:
  registry::ReportEnv env_;
};

class PRBSTA : public pdf::MDPDF {
 public:
  explicit PRBSTA(registry::ReportEnv env);
  bool STPDF(const std::string& file, const SalesStatistics& stats, const std::string& site);
  void HEADER(bool explicitCall) override;
  void Footer() override;

 private:
  registry::ReportEnv env_;
  std::string title_;
  std::string site_;
};

}  // namespace till

#endif  // ZUBO_TILL_TOTCORR_REPORTS_H_

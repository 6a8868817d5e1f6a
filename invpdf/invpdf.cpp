#include "invpdf/invpdf.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "invpdf/doc_table.h"
#include "invpdf/prfat.h"
#include "invpdf/text_helpers.h"
#include "platform/rt/messages.h"

namespace {

// The writer reports its errors through the message sink; inside the
// library nothing is shown: the text goes back to the program.
class CaptureSink : public rt::MessageSink {
 public:
  std::string last;
  void Show(rt::MessageKind, std::string_view, std::string_view text) override { last = std::string(text); }
  bool Ask(std::string_view, std::string_view, bool defaultYes) override { return defaultYes; }
  rt::Answer AskYesNoCancel(std::string_view, std::string_view) override { return rt::Answer::Cancel; }
  std::optional<std::string> ChooseOpenFile(std::string_view, std::string_view, std::string_view) override {
    return std::nullopt;
  }
  std::optional<std::string> ChooseSaveFile(std::string_view, std::string_view, std::string_view,
                                            std::string_view) override {
    return std::nullopt;
  }
  std::optional<std::string> ChoosePrinter(std::string_view, const std::vector<std::string>&,
                                           std::string_view) override {
    return std::nullopt;
  }
  bool OpenInViewer(std::string_view) override { return false; }
};

std::string S(const char* text) { return text != nullptr ? text : ""; }
bool B(const char* text) { return text != nullptr && (text[0] == 'T' || text[0] == 't'); }

int Fail(char* message, int size, const std::string& text) {
  if (message != nullptr && size > 0) {
    const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memcpy(message, text.data(), n);
    message[n] = '\0';
  }
  return 1;
}

}  // namespace

extern "C" void InitPF(bool priceTwoDecimals, bool quantityTwoDecimals) {
  invpdf::Switches().priceTwoDecimals = priceTwoDecimals;
  invpdf::Switches().quantityDecimals = quantityTwoDecimals ? 2 : 0;
}

extern "C" int InvPdfSwitches() {
  return (invpdf::Switches().priceTwoDecimals ? 1 : 0) | (invpdf::Switches().quantityDecimals != 0 ? 2 : 0);
}

extern "C" int StPdf(const InvPdfCall* call, char* message, int messageSize) {
  if (message != nullptr && messageSize > 0) message[0] = '\0';
  if (call == nullptr || call->version != INVPDF_CALL_VERSION) {
    return Fail(message, messageSize, "chiamata della libreria di stampa non valida");
  }
  const std::string output = S(call->outputFile);
  if (output.empty()) return Fail(message, messageSize, "manca il nome del file");
  // Whatever happens below, no older file of this name is left to be taken
  // for this drawing.
  std::remove(output.c_str());
  invpdf::DocTable header, rows, vat;
  std::string error;
  if (!header.Load(call->header, &error) || !rows.Load(call->rows, &error) || !vat.Load(call->vat, &error)) {
    return Fail(message, messageSize, error);
  }
  invpdf::DrawArgs args;
  args.outputFile = output;
  args.pictureFolder = S(call->pictureFolder);
  for (size_t i = 0; i < args.company.size(); ++i) args.company[i] = S(call->company[i]);
  for (size_t i = 0; i < args.layout.size(); ++i) args.layout[i] = S(call->layout[i]);
  args.kind = S(call->document[0]);
  args.ddtRows = B(call->document[1]);
  args.orderRows = B(call->document[2]);
  args.accompanying = B(call->document[3]);
  args.title = S(call->document[4]);
  args.noAmounts = B(call->document[5]);
  args.notes = S(call->document[6]);
  args.quantityDecimals = std::clamp(call->switches[0], 0, 3);
  args.priceTwoDecimals = call->switches[1] != 0;
  args.pricesOnDdt = call->switches[2] != 0;
  args.discountColumn = call->switches[3] != 0;
  for (size_t i = 0; i < args.declaration.size(); ++i) args.declaration[i] = S(call->declaration[i]);

  CaptureSink sink;
  rt::ScopedMessageSink guard(sink);
  invpdf::PrFat doc(args.layout[0], S(call->fontFolder));
  const bool ok = !doc.Failed() && doc.StPdf(args, header, rows, vat);
  doc.Destroy();
  if (!ok) {
    std::remove(output.c_str());
    return Fail(message, messageSize, doc.LastError().empty() ? sink.last : doc.LastError());
  }
  return 0;
}

// The writer's construction, output buffer, objects, page and document life
// cycle, and the file layout of the finished document.
#include "pdf/mdpdf.h"

#include <cstring>
#include <ctime>

#include "pdf/fmtreal.h"
#include "pdf/output_file.h"
#include "pdf/text_string.h"
#include "platform/rt/messages.h"
#include "platform/rt/text.h"

namespace pdf {

namespace {

std::string ToLowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

bool IsBlank(std::string_view s) {
  return s.find_first_not_of(' ') == std::string_view::npos;
}

// The numeric value at the start of a text ("150" -> 150); 0 when none.
double LeadingNumber(std::string_view s) {
  double value = 0;
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  double scale = 0;
  for (; i < s.size(); ++i) {
    if (s[i] >= '0' && s[i] <= '9') {
      if (scale == 0) {
        value = value * 10 + (s[i] - '0');
      } else {
        value += (s[i] - '0') * scale;
        scale /= 10;
      }
    } else if (s[i] == '.' && scale == 0) {
      scale = 0.1;
    } else {
      break;
    }
  }
  return negative ? -value : value;
}

}  // namespace

MDPDF::MDPDF(std::optional<std::string> orientation, std::optional<std::string> unit,
             std::string fontFolder, std::string imageFolder)
    : FontFolder(std::move(fontFolder)), ImageFolder(std::move(imageFolder)) {
  Guard([&] { Init(std::move(orientation), std::move(unit)); });
}

MDPDF::~MDPDF() { _cleanup(); }

void MDPDF::Init(std::optional<std::string> orientation, std::optional<std::string> unit) {
  const std::string orient = orientation.value_or("P");
  const std::string units = unit.value_or("mm");
  ObjectOffsets.assign(kMaxObjects + 1, 0);
  ChunkData.clear();
  ChunkLength.clear();
  BytesWritten = 0;
  CurrentPage = 0;
  ObjectCount = 1;
  static const char* const kKeys[][2] = {
      {"courier", "Courier"},
      {"courierB", "Courier-Bold"},
      {"courierI", "Courier-Oblique"},
      {"courierBI", "Courier-BoldOblique"},
      {"helvetica", "Helvetica"},
      {"helveticaB", "Helvetica-Bold"},
      {"helveticaI", "Helvetica-Oblique"},
      {"helveticaBI", "Helvetica-BoldOblique"},
      {"times", "Times-Roman"},
      {"timesB", "Times-Bold"},
      {"timesI", "Times-Italic"},
      {"timesBI", "Times-BoldItalic"},
      {"symbol", "Symbol"},
      {"zapfdingbats", "ZapfDingbats"},
      {"ean", "ean____0"},
  };
  for (const auto& key : kKeys) _addfont(key[0], key[1]);

  const std::string lowered = ToLowerAscii(orient);
  if (StartsWith(lowered, "p")) {
    PageWidthPt = 595.3;
    PageHeightPt = 841.9;
  } else if (StartsWith(lowered, "l")) {
    PageWidthPt = 841.9;
    PageHeightPt = 595.3;
  } else {
    Abort("Incorrect orientation: " + lowered);
  }
  if (StartsWith(units, "pt")) {
    ScaleFactor = 1;
  } else if (StartsWith(units, "mm")) {
    ScaleFactor = 72 / 25.4;
  } else if (StartsWith(units, "cm")) {
    ScaleFactor = 72 / 2.54;
  } else if (StartsWith(units, "in")) {
    ScaleFactor = 72;
  } else {
    Abort("Incorrect unit: " + units);
  }
  PageWidth = RoundTo(PageWidthPt / ScaleFactor, 2);
  PageHeight = RoundTo(PageHeightPt / ScaleFactor, 2);
  LineWidth = RoundTo(0.567 / ScaleFactor, 3);
  const double margin = RoundTo(28.35 / ScaleFactor, 2);
  _setMargins(margin, margin);
  CellMargin = margin / 10;
  _setAutoPageBreak(true, margin);
  _setDisplayMode("fullwidth", 100);
}

bool MDPDF::Draw(const std::function<void()>& drawing) {
  if (failed_) return false;
  Guard([&] { drawing(); });
  return !failed_;
}

void MDPDF::Abort(const std::string& message) {
  lastError_ = message;
  rt::Messages().Show(rt::MessageKind::Error, "PDF Error", "MDPDF error: " + message);
  failed_ = true;
  throw detail::WriterAbort{};
}

void MDPDF::Error(const std::string& message) {
  if (guardDepth_ > 0) Abort(message);
  lastError_ = message;
  rt::Messages().Show(rt::MessageKind::Error, "PDF Error", "MDPDF error: " + message);
  failed_ = true;
}

void MDPDF::HEADER(bool) {}
void MDPDF::Footer() {}

// ---- settings ----

void MDPDF::_setMargins(double left, double top) {
  LeftMargin = left;
  TopMargin = top;
}
void MDPDF::SetMargins(double left, double top) {
  Guard([&] { _setMargins(left, top); });
}

void MDPDF::_setAutoPageBreak(bool on, double distance) {
  AutoBreak = on;
  BreakLimit = PageHeight - distance;
}
void MDPDF::SetAutoPageBreak(bool on, double distance) {
  Guard([&] { _setAutoPageBreak(on, distance); });
}

void MDPDF::SetTitle(std::string_view text) {
  Guard([&] { InfoTitle = std::string(text); });
}
void MDPDF::SetSubject(std::string_view text) {
  Guard([&] { InfoSubject = std::string(text); });
}
void MDPDF::SetAuthor(std::string_view text) {
  Guard([&] { InfoAuthor = std::string(text); });
}
void MDPDF::SetKeywords(std::string_view text) {
  Guard([&] { InfoKeywords = std::string(text); });
}
void MDPDF::SetCreator(std::string_view text) {
  Guard([&] { InfoCreator = std::string(text); });
}

void MDPDF::_setDisplayMode(std::string_view mode, int zoom) {
  if (mode == "fullpage" || mode == "fullwidth" || mode == "real" || mode == "default") {
    InitialZoom = std::string(mode);
  } else if (mode == "zoom") {
    InitialZoom = std::to_string(zoom);
  } else {
    Abort("Incorrect display mode: " + std::string(mode));
  }
}
void MDPDF::SetDisplayMode(std::string_view mode, int zoom) {
  Guard([&] { _setDisplayMode(mode, zoom); });
}

void MDPDF::setpagesize(uint8_t format) {
  Guard([&] {
    const bool portrait = PageWidthPt < PageHeightPt;
    double w = 595.3, h = 841.9;
    if (format == 1) {
      w = 594;
      h = 864;
    }
    PageWidthPt = portrait ? w : h;
    PageHeightPt = portrait ? h : w;
  });
}

// ---- output buffer and objects ----

std::string MDPDF::_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (const char c : text) {
    if (c == '\\' || c == '(' || c == ')') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

void MDPDF::_bufout(std::string_view bytes) {
  if (bytes.empty()) return;
  if (bytes.size() > kChunkSize) Abort("Buffer size too large");
  if (ChunkData.empty() || ChunkLength.back() + bytes.size() > kChunkSize) {
    if (static_cast<int>(ChunkData.size()) >= kMaxChunks) Abort("PDF file is too large");
    ChunkData.push_back(std::make_unique<char[]>(kChunkSize));
    ChunkLength.push_back(0);
  }
  std::memcpy(ChunkData.back().get() + ChunkLength.back(), bytes.data(), bytes.size());
  ChunkLength.back() += static_cast<uint32_t>(bytes.size());
  BytesWritten += static_cast<uint32_t>(bytes.size());
}

void MDPDF::_out(std::string_view line) {
  // One piece, so that a line never straddles two chunks.
  std::string piece;
  piece.reserve(line.size() + 1);
  piece.append(line);
  piece.push_back('\n');
  _bufout(piece);
}

void MDPDF::_newobj() {
  if (ObjectCount >= kMaxObjects) Abort("Too many objects");
  ++ObjectCount;
  ObjectOffsets[ObjectCount] = BytesWritten;
  _out(std::to_string(ObjectCount) + " 0 obj");
}

std::string MDPDF::Buffer() const {
  std::string out;
  out.reserve(BytesWritten);
  for (size_t i = 0; i < ChunkData.size(); ++i) out.append(ChunkData[i].get(), ChunkLength[i]);
  return out;
}

// ---- pages ----

void MDPDF::_beginpage() {
  ++CurrentPage;
  CurrentX = LeftMargin;
  CurrentY = TopMargin;
  LastCellHeight = 0;
  CurrentFamily.clear();
  _newobj();
  const int p = ObjectCount;
  _out("<< /Type /Page");
  _out("/Parent 1 0 R");
  _out("/Contents " + std::to_string(p + 1) + " 0 R >>");
  _out("endobj");
  _newobj();
  _out("<< /Length " + std::to_string(p + 2) + " 0 R >>");
  _out("stream");
  ContentStart = BytesWritten;
  _out(FMTREAL(ScaleFactor, 6) + " 0 0 " + FMTREAL(ScaleFactor, 6) + " 0 " +
       FMTREAL(PageHeightPt, 4) + " cm");
}

void MDPDF::_endpage() {
  const uint32_t length = BytesWritten - ContentStart;
  _out("endstream");
  _out("endobj");
  _newobj();
  _out(std::to_string(length));
  _out("endobj");
}

void MDPDF::Open() {
  Guard([&] {
    _out("%PDF-1.3");
    DocumentOpen = true;
  });
}

void MDPDF::AddPage() {
  Guard([&] {
    const std::string family = CurrentFamily;
    const std::string style = CurrentStyle;
    const double sizePt = CurrentSizePt;
    const double lineWidth = LineWidth;
    const std::string stroke = StrokeColorOp;
    const std::string fill = FillColorOp;
    const std::string text = TextColorOp;
    const bool textDiffers = TextColorDiffers;
    if (CurrentPage > 0) {
      FooterRunning = true;
      Footer();
      FooterRunning = false;
      _endpage();
    }
    _beginpage();
    _out("2 J");
    _out(FMTREAL(lineWidth, 4) + " w");
    if (!family.empty()) _setFontChecked(family, style, sizePt);
    if (stroke != "0 G") _out(stroke);
    if (fill != "0 g") _out(fill);
    TextColorOp = text;
    TextColorDiffers = textDiffers;

    HEADER(false);

    // Whatever the heading changed is put back for the body.
    if (LineWidth != lineWidth) {
      LineWidth = lineWidth;
      _out(FMTREAL(lineWidth, 4) + " w");
    }
    if (!family.empty()) _setFontChecked(family, style, sizePt);
    if (StrokeColorOp != stroke) {
      StrokeColorOp = stroke;
      _out(stroke);
    }
    if (FillColorOp != fill) {
      FillColorOp = fill;
      _out(fill);
    }
    TextColorOp = text;
    TextColorDiffers = textDiffers;
  });
}

void MDPDF::Close() {
  Guard([&] {
    if (CurrentPage == 0) Abort("Documento vuoto");
    FooterRunning = true;
    Footer();
    FooterRunning = false;
    _endpage();
    _enddoc();
    DocumentOpen = false;
  });
}

void MDPDF::_enddoc() {
  const int firstFont = ObjectCount;
  for (const UsedFontEntry& font : UsedFonts) {
    _newobj();
    _out("<< /Type /Font");
    _out("/Subtype /Type1");
    _out("/BaseFont /" + font.BaseFont);
    if (font.BaseFont != "Symbol" && font.BaseFont != "ZapfDingbats") {
      _out("/Encoding /WinAnsiEncoding");
    }
    _out(" >>");
    _out("endobj");
  }
  const int firstImage = ObjectCount;
  _putimages();

  ObjectOffsets[1] = BytesWritten;
  _out("1 0 obj");
  _out("<< /Type /Pages");
  std::string kids = "/Kids [";
  for (int k = 1; k <= CurrentPage; ++k) kids += std::to_string(3 * k - 1) + " 0 R ";
  kids += "]";
  _out(kids);
  _out("/Count " + std::to_string(CurrentPage));
  _out("/MediaBox [0 0 " + FMTREAL(PageWidthPt, 4) + " " + FMTREAL(PageHeightPt, 4) + "]");
  _out("/Resources << /ProcSet [/PDF /Text /ImageB /ImageC /ImageI]");
  _out("/Font <<");
  for (size_t j = 1; j <= UsedFonts.size(); ++j) {
    _out("/F" + std::to_string(j) + " " + std::to_string(firstFont + static_cast<int>(j)) + " 0 R");
  }
  _out(">>");
  _out("/XObject <<");
  int object = firstImage;
  for (const ImageInfo& image : ImageList) {
    ++object;
    _out("/I" + std::to_string(image.ImageNumber) + " " + std::to_string(object) + " 0 R");
    if (image.ColorSpace == "Indexed") ++object;
  }
  _out(">> >> >>");
  _out("endobj");

  _newobj();
  _out("<< /Producer (MDPDF 0.9)");
  // Readers take these strings in PDFDocEncoding or UTF-16BE, not in the
  // fonts' encoding: a "€" written in Windows-1252 would read as a bullet.
  const std::pair<const char*, const std::string*> info[] = {
      {"/Title ", &InfoTitle},       {"/Subject ", &InfoSubject},
      {"/Author ", &InfoAuthor},     {"/Keywords ", &InfoKeywords},
      {"/Creator ", &InfoCreator},
  };
  for (const auto& [key, value] : info) {
    if (!IsBlank(*value)) _out(key + PdfTextString(*value));
  }
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char date[32];
  std::snprintf(date, sizeof date, "%04d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday);
  _out(std::string("/CreationDate (D:") + date + "120000) >>");
  _out("endobj");

  _newobj();
  _out("<< /Type /Catalog");
  if (InitialZoom == "fullpage") {
    _out("/OpenAction [2 0 R /Fit]");
  } else if (InitialZoom == "fullwidth") {
    _out("/OpenAction [2 0 R /FitH null]");
  } else if (InitialZoom == "real") {
    _out("/OpenAction [2 0 R /XYZ null null 1]");
  } else {
    _out("/OpenAction [2 0 R /XYZ null null " + FMTREAL(LeadingNumber(InitialZoom) / 100, 1) + "]");
  }
  _out("/Pages 1 0 R >>");
  _out("endobj");

  const uint32_t xref = BytesWritten;
  _out("xref");
  _out("0 " + std::to_string(ObjectCount + 1));
  _out("0000000000 65535 f ");
  for (int k = 1; k <= ObjectCount; ++k) {
    char entry[24];
    std::snprintf(entry, sizeof entry, "%010u 00000 n ", ObjectOffsets[k]);
    _out(entry);
  }
  _out("trailer");
  _out("<< /Size " + std::to_string(ObjectCount + 1));
  _out("/Root " + std::to_string(ObjectCount) + " 0 R");
  _out("/Info " + std::to_string(ObjectCount - 1) + " 0 R >>");
  _out("startxref");
  _out(std::to_string(xref));
  _out("%%EOF");
}

void MDPDF::Output(const std::string& file) {
  Guard([&] {
    if (DocumentOpen) Close();
    std::vector<std::string_view> pieces;
    for (size_t i = 0; i < ChunkData.size(); ++i) {
      if (ChunkLength[i] > 0) pieces.emplace_back(ChunkData[i].get(), ChunkLength[i]);
    }
    switch (WriteFileAtomically(file, pieces)) {
      case WriteResult::kOk:
        break;
      case WriteResult::kCannotCreate:
        Abort("Impossibile creare il file: " + file);
      case WriteResult::kWriteFailed:
        Abort("Error writing output file");
    }
  });
}

void MDPDF::_cleanup() {
  ChunkData.clear();
  ChunkLength.clear();
  BytesWritten = 0;
  for (UsedFontEntry& font : UsedFonts) font.Widths.reset();
}

void MDPDF::Destroy() { _cleanup(); }

}  // namespace pdf

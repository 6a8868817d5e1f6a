// MDPDF: the PDF writer every report derives from.
//
// A report subclasses MDPDF, replaces the page hooks HEADER and Footer, and
// draws inside Draw(): Open, AddPage, drawing operations, Output(file). The
// whole file is assembled in memory in drawing order (PDF 1.3, uncompressed,
// the standard fonts referenced by name with WinAnsi encoding) and written by
// Output to a temporary file that replaces the target only when complete.
//
// Positions and sizes are in the user unit chosen at construction, from the
// top-left corner, y downwards. Texts are UTF-8 and are written in the fonts'
// Windows-1252 encoding ("?" for what it cannot hold).
//
// Errors: a refused operation reports "MDPDF error: " + message through the
// message sink (caption "PDF Error") and abandons the drawing: Draw returns
// false and no file is written (or a half-written one is removed). An
// operation called outside Draw that fails marks the writer failed; every
// later operation then does nothing. No exception leaves the writer.
//
// One writer draws one document, on one thread.
#ifndef ZUBO_PDF_MDPDF_H_
#define ZUBO_PDF_MDPDF_H_

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pdf {

class MDPDF {
 public:
  // Orientation "P"/"portrait" or "L"/"landscape" (any case; nullopt = "P");
  // unit "pt", "mm", "cm" or "in" in lower case (nullopt = "mm"); the font
  // folder holds the ".ftb" width tables and the image folder is put before
  // image names without a folder; both end with "/" or are empty. A refused
  // orientation or unit is reported and leaves the writer failed.
  explicit MDPDF(std::optional<std::string> orientation = std::nullopt,
                 std::optional<std::string> unit = std::nullopt, std::string fontFolder = "",
                 std::string imageFolder = "");
  virtual ~MDPDF();
  MDPDF(const MDPDF&) = delete;
  MDPDF& operator=(const MDPDF&) = delete;

  // The report's guarded block: runs `drawing`; false when the writer error
  // ended it (or the writer had already failed).
  bool Draw(const std::function<void()>& drawing);
  bool Failed() const { return failed_; }
  // The last message given to Error (without the "MDPDF error: " prefix).
  const std::string& LastError() const { return lastError_; }

  // Settings.
  void SetMargins(double left, double top);
  void SetAutoPageBreak(bool on, double distance);
  void SetTitle(std::string_view text);
  void SetSubject(std::string_view text);
  void SetAuthor(std::string_view text);
  void SetKeywords(std::string_view text);
  void SetCreator(std::string_view text);
  void SetDisplayMode(std::string_view mode, int zoom = 100);
  void setpagesize(uint8_t format);
  int PageNo() const { return CurrentPage; }

  // The writer's error path: reports the message and abandons the drawing
  // (outside Draw it only marks the writer failed).
  void Error(const std::string& message);

  // Page hooks: HEADER runs after each new page is set up (FALSE from
  // AddPage), Footer before a page is ended. The base class draws nothing.
  virtual void HEADER(bool explicitCall);
  virtual void Footer();

  // Document life cycle.
  void Open();
  void AddPage();
  void Close();
  // Writes the document (closing it first when open) to `file`.
  void Output(const std::string& file);
  // Frees the buffer and the width tables; the writer is not used again.
  void Destroy();

  // Fonts.
  void SetFont(std::string_view family, std::string_view style = "", double size = 0);
  void SetFontSize(double size);
  double GetStringWidth(std::string_view text);
  double GetFontSize() const { return CurrentSizePt; }  // in points
  double GetCellMargin() const { return CellMargin; }    // each side of a cell's text

  // Position.
  double GetX() const { return CurrentX; }
  double GetY() const { return CurrentY; }
  double SetX(double x);
  double SetY(double y);
  double SetXY(double x, double y);
  void Ln(std::optional<double> h = std::nullopt);

  // Drawing.
  void Cell(double w, double h, std::string_view text = "", int border = 0, int ln = 0,
            std::string_view align = "", int fill = 0);
  void MultiCell(double w, double h, std::string_view text, int border = 0,
                 std::string_view align = "", int fill = 0);
  void DrawText(double x, double y, std::string_view text);
  void Line(double x1, double y1, double x2, double y2);
  void Rect(double x, double y, double w, double h, std::string_view style = "");
  void SetLineWidth(double width);
  void SetDrawColor(int r, int g = -1, int b = -1);
  void SetFillColor(int r, int g = -1, int b = -1);
  void SetTextColor(int r, int g = -1, int b = -1);

  // Images: JPEG ("jpg", "jpeg", "jdz") and PNG, by extension unless `type`
  // is given; h = 0 keeps the picture's proportions.
  void Image(const std::string& file, double x, double y, double w, double h = 0,
             std::string_view type = "");

  // A line chart of up to three series at the current position; returns the
  // y just below the chart area.
  struct ChartSettings {
    double width = 0;
    double height = 0;
    std::vector<std::string> names;
    int decimals = 0;
    double divisor = 1;
    int firstColumn = 0;
    bool frame = false;
    int series = 0;
    std::vector<double> multipliers;
    std::string extraLabel;
  };
  double GDraw(const ChartSettings& settings, const std::vector<std::vector<double>>& data,
               const std::vector<std::string>& labels);

 protected:
  // Low-level output, for the writer's own parts and its tests.
  void _out(std::string_view line);
  void _bufout(std::string_view bytes);
  void _newobj();
  static std::string _escape(std::string_view text);
  // The whole output so far.
  std::string Buffer() const;

 private:
  struct FontKeyEntry {
    std::string Key;  // upper case
    std::string BaseFont;
  };
  struct UsedFontEntry {
    std::string BaseFont;
    int Number = 0;
    std::unique_ptr<std::array<uint16_t, 256>> Widths;
  };
  struct ImageInfo {
    std::string FileKey;
    int PixelWidth = 0;
    int PixelHeight = 0;
    std::string ColorSpace;
    int BitsPerComponent = 8;
    std::string FilterName;
    std::string ImageData;
    int ImageNumber = 0;
    std::string DecodeParms;
    std::string DecodeArray;
    std::string PaletteData;
    std::string MaskText;
  };

  // Reports the message and unwinds to the outermost guarded operation.
  [[noreturn]] void Abort(const std::string& message);
  // Runs `body` as a guarded public operation (see the header comment).
  template <class F>
  void Guard(F&& body);

  void Init(std::optional<std::string> orientation, std::optional<std::string> unit);
  void _cleanup();
  void _beginpage();
  void _endpage();
  void _enddoc();
  void _setDisplayMode(std::string_view mode, int zoom);
  void _setMargins(double left, double top);
  void _setAutoPageBreak(bool on, double distance);

  // Fonts.
  void _addfont(std::string_view key, std::string_view baseFont);
  int _findfont(std::string_view key) const;
  int _fontindex(const std::string& baseFont, bool* isNew);
  bool _setfont(std::string_view family, std::string_view style, double size);
  void _setFontChecked(std::string_view family, std::string_view style, double size);
  void _setfontsize(double size);
  void _loadfonttable(int number, const std::string& family, const std::string& style);
  const std::array<uint16_t, 256>* _currentWidths();
  double _getstringwidth(std::string_view bytes, const std::array<uint16_t, 256>& widths) const;
  double _stringWidth(std::string_view bytes);

  // Drawing on Windows-1252 bytes.
  void _cell(double w, double h, std::string_view bytes, int border, int ln,
             std::string_view align, int fill);
  void _multicell(double w, double h, std::string_view bytes, int border, std::string_view align,
                  int fill, const std::array<uint16_t, 256>& widths);
  void _setLineWidth(double width);
  void _setDrawColor(int r, int g, int b);
  void _setTextColor(int r, int g, int b);
  void _setFillColor(int r, int g, int b);
  double _setXY(double x, double y);

  // Images.
  void _image(const std::string& file, double x, double y, double w, double h,
              std::string_view type);
  int _findimage(const std::string& file) const;
  void _parsejpg(const std::string& file, ImageInfo& info);
  void _parsepng(const std::string& file, ImageInfo& info);
  void _putimages();

  double _gdraw(const ChartSettings& settings, const std::vector<std::vector<double>>& data,
                const std::vector<std::string>& labels);

  static constexpr uint32_t kChunkSize = 65520;
  static constexpr int kMaxChunks = 1024;
  static constexpr int kMaxObjects = 8192;

  int CurrentPage = 0;
  int ObjectCount = 1;
  uint32_t ContentStart = 0;
  std::vector<uint32_t> ObjectOffsets;  // index k = object k
  std::vector<std::unique_ptr<char[]>> ChunkData;
  std::vector<uint32_t> ChunkLength;
  uint32_t BytesWritten = 0;
  std::string FontFolder;
  std::string ImageFolder;
  double PageWidthPt = 0, PageHeightPt = 0;
  double PageWidth = 0, PageHeight = 0;
  double LeftMargin = 0, TopMargin = 0;
  double CellMargin = 0;
  double CurrentX = 0, CurrentY = 0;
  double LastCellHeight = 0;
  double ScaleFactor = 1;
  double LineWidth = 0;
  std::vector<FontKeyEntry> FontKeys;
  std::vector<UsedFontEntry> UsedFonts;
  std::vector<ImageInfo> ImageList;
  std::string CurrentFamily, CurrentStyle;
  double CurrentSizePt = 12;
  double CurrentSize = 0;
  std::string StrokeColorOp = "0 G", FillColorOp = "0 g", TextColorOp = "0 g";
  bool TextColorDiffers = false;
  double WordSpacing = 0;
  bool AutoBreak = true;
  double BreakLimit = 0;
  bool FooterRunning = false;
  bool DocumentOpen = false;
  std::string InitialZoom = "fullwidth";
  std::string InfoTitle, InfoSubject, InfoAuthor, InfoKeywords, InfoCreator;  // UTF-8

  int guardDepth_ = 0;
  bool failed_ = false;
  std::string lastError_;
};

namespace detail {
// Thrown by MDPDF::Error and caught by the outermost guarded operation.
struct WriterAbort {};
}  // namespace detail

template <class F>
void MDPDF::Guard(F&& body) {
  if (guardDepth_ > 0) {
    body();
    return;
  }
  if (failed_) return;
  ++guardDepth_;
  try {
    body();
  } catch (const detail::WriterAbort&) {
    failed_ = true;
  }
  --guardDepth_;
}

}  // namespace pdf

#endif  // ZUBO_PDF_MDPDF_H_

// Position, cells, word-wrapped blocks, free text, lines, rectangles, line
// width and colours. Each operation writes one content line.
#include "pdf/fmtreal.h"
#include "pdf/mdpdf.h"
#include "platform/rt/text.h"

namespace pdf {

namespace {

// A grey level when r, g, b are all 0 or g is -1, else an RGB triple.
std::string ColorOperator(int r, int g, int b, bool stroke) {
  if ((r == 0 && g == 0 && b == 0) || g == -1) {
    return FMTREAL(r / 255.0, 3) + (stroke ? " G" : " g");
  }
  return FMTREAL(r / 255.0, 3) + " " + FMTREAL(g / 255.0, 3) + " " + FMTREAL(b / 255.0, 3) +
         (stroke ? " RG" : " rg");
}

// "x -y" with both numbers at the given decimals.
std::string Point(double x, double y, int decimals) {
  return FMTREAL(x, decimals) + " -" + FMTREAL(y, decimals);
}

}  // namespace

// ---- position ----

double MDPDF::SetX(double x) {
  Guard([&] { CurrentX = x >= 0 ? x : PageWidth + x; });
  return CurrentX;
}

double MDPDF::SetY(double y) {
  Guard([&] {
    CurrentX = LeftMargin;
    CurrentY = y >= 0 ? y : PageHeight + y;
  });
  return CurrentY;
}

double MDPDF::_setXY(double x, double y) {
  CurrentX = LeftMargin;
  CurrentY = y >= 0 ? y : PageHeight + y;
  CurrentX = x >= 0 ? x : PageWidth + x;
  return CurrentX;
}

double MDPDF::SetXY(double x, double y) {
  Guard([&] { _setXY(x, y); });
  return CurrentX;
}

void MDPDF::Ln(std::optional<double> h) {
  Guard([&] {
    CurrentX = LeftMargin;
    CurrentY += h.value_or(LastCellHeight);
  });
}

// ---- colours and line width ----

void MDPDF::_setDrawColor(int r, int g, int b) {
  StrokeColorOp = ColorOperator(r, g, b, true);
  if (CurrentPage > 0) _out(StrokeColorOp);
}

void MDPDF::_setFillColor(int r, int g, int b) {
  FillColorOp = ColorOperator(r, g, b, false);
  TextColorDiffers = FillColorOp != TextColorOp;
  if (CurrentPage > 0) _out(FillColorOp);
}

void MDPDF::_setTextColor(int r, int g, int b) {
  TextColorOp = ColorOperator(r, g, b, false);
  TextColorDiffers = FillColorOp != TextColorOp;
}

void MDPDF::SetDrawColor(int r, int g, int b) {
  Guard([&] { _setDrawColor(r, g, b); });
}
void MDPDF::SetFillColor(int r, int g, int b) {
  Guard([&] { _setFillColor(r, g, b); });
}
void MDPDF::SetTextColor(int r, int g, int b) {
  Guard([&] { _setTextColor(r, g, b); });
}

void MDPDF::_setLineWidth(double width) {
  LineWidth = width;
  if (CurrentPage > 0) _out(FMTREAL(width, 4) + " w");
}

void MDPDF::SetLineWidth(double width) {
  Guard([&] { _setLineWidth(width); });
}

// ---- shapes and text ----

void MDPDF::Line(double x1, double y1, double x2, double y2) {
  Guard([&] { _out(Point(x1, y1, 4) + " m " + Point(x2, y2, 4) + " l S"); });
}

void MDPDF::Rect(double x, double y, double w, double h, std::string_view style) {
  Guard([&] {
    const char* op = "S";
    if (style == "F") {
      op = "f";
    } else if (style == "FD" || style == "DF") {
      op = "B";
    }
    _out(Point(x, y, 4) + " " + Point(w, h, 4) + " re " + op);
  });
}

void MDPDF::DrawText(double x, double y, std::string_view text) {
  Guard([&] {
    std::string t = "BT " + Point(x, y, 5) + " Td (" + _escape(rt::Utf8ToCp1252(text)) + ") Tj ET";
    if (TextColorDiffers) t = "q " + TextColorOp + " " + t + " Q";
    _out(t);
  });
}

void MDPDF::_cell(double w, double h, std::string_view bytes, int border, int ln,
                  std::string_view align, int fill) {
  if (CurrentY + h > BreakLimit && AutoBreak && !FooterRunning) {
    const double x = CurrentX;
    AddPage();
    CurrentX = x;
    if (WordSpacing > 0) _out(FMTREAL(WordSpacing, 4) + " Tw");
  }
  if (w == 0) w = PageWidth - LeftMargin - CurrentX;
  std::string s;
  if (fill == 1 || border == 1) {
    s = Point(CurrentX, CurrentY, 4) + " " + Point(w, h, 4) + " re ";
    s += fill == 1 ? (border == 1 ? "B " : "f ") : "S ";
  }
  if (!bytes.empty()) {
    double dx = CellMargin;
    if (align == "R") {
      dx = w - CellMargin - _stringWidth(bytes);
    } else if (align == "C") {
      dx = (w - _stringWidth(bytes)) / 2;
    }
    if (TextColorDiffers) s += "q " + TextColorOp + " ";
    s += "BT " + Point(CurrentX + dx, CurrentY + 0.5 * h + 0.3 * CurrentSize, 5) + " Td (" +
         _escape(bytes) + ") Tj ET";
    if (TextColorDiffers) s += " Q";
  }
  if (!s.empty()) _out(s);
  LastCellHeight = h;
  if (ln == 1) {
    CurrentX = LeftMargin;
    CurrentY += h;
  } else {
    CurrentX += w;
  }
}

void MDPDF::Cell(double w, double h, std::string_view text, int border, int ln,
                 std::string_view align, int fill) {
  Guard([&] { _cell(w, h, rt::Utf8ToCp1252(text), border, ln, align, fill); });
}

void MDPDF::MultiCell(double w, double h, std::string_view text, int border,
                      std::string_view align, int fill) {
  Guard([&] {
    const auto* widths = _currentWidths();
    if (widths == nullptr) return;
    _multicell(w, h, rt::Utf8ToCp1252(text), border, align, fill, *widths);
  });
}

void MDPDF::_multicell(double w, double h, std::string_view text, int border,
                       std::string_view align, int fill, const std::array<uint16_t, 256>& widths) {
  const double x0 = CurrentX;
  if (w == 0) w = PageWidth - LeftMargin - x0;
  const double wmax = (w - 2 * CellMargin) * 1000 / CurrentSize;
  std::string s;
  s.reserve(text.size());
  for (const char c : text) {
    if (c != '\n') s.push_back(c);
  }
  long n = static_cast<long>(s.size());
  if (n > 0 && s[n - 1] == '\r') --n;
  const bool justify = align == "J";
  const std::string_view sv(s);
  auto piece = [&](long from, long to) { return sv.substr(from, to > from ? to - from : 0); };

  int nl = 1;
  // The frame of the line just written, which moved CurrentY down by h.
  auto frame = [&](bool last) {
    if (border <= 0) return;
    const double y1 = CurrentY - h;
    if (nl == 1) _out(Point(x0, y1, 5) + " m " + Point(x0 + w, y1, 5) + " l");
    if (last) {
      _out(Point(x0, y1, 5) + " m " + Point(x0, CurrentY, 5) + " l " + Point(x0 + w, CurrentY, 5) +
           " l " + Point(x0 + w, y1, 5) + " l S");
    } else {
      _out(Point(x0, y1, 5) + " m " + Point(x0, CurrentY, 5) + " l " + Point(x0 + w, y1, 5) +
           " m " + Point(x0 + w, CurrentY, 5) + " l S");
    }
  };
  auto resetSpacing = [&] {
    if (justify) {
      WordSpacing = 0;
      _out("0 Tw");
    }
  };

  long sep = -1, i = 0, j = 0, ns = 0;
  double l = 0, ls = 0;
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == '\r') {
      resetSpacing();
      _cell(w, h, piece(j, i), 0, 1, align, fill);
      ++i;
      CurrentX = x0;
      sep = -1;
      j = i;
      l = 0;
      ns = 0;
      frame(false);
      ++nl;
      continue;
    }
    if (c == ' ') {
      sep = i;
      ls = l;
      ++ns;
    }
    l += widths[c];
    if (l > wmax) {
      if (sep == -1) {
        // A character wider than the line still gets a line of its own.
        if (i == j) ++i;
        resetSpacing();
        _cell(w, h, piece(j, i), 0, 1, align, fill);
      } else {
        if (justify) {
          WordSpacing = ns > 1 ? (wmax - ls) / 1000 * CurrentSize / (ns - 1) : 0;
          _out(FMTREAL(WordSpacing, 6) + " Tw");
        }
        _cell(w, h, piece(j, sep), 0, 1, align, fill);
        i = sep + 1;
      }
      CurrentX = x0;
      sep = -1;
      j = i;
      l = 0;
      ns = 0;
      frame(false);
      ++nl;
    } else {
      ++i;
    }
  }
  resetSpacing();
  _cell(w, h, piece(j, i), 0, 1, align, fill);
  frame(true);
}

}  // namespace pdf

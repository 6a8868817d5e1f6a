// JPEG and PNG embedding: each supported kind embeds and renders; broken and
// unsupported files are refused without reading past their end.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <utility>
#include <vector>

#include "pdf/jpeg_info.h"
#include "pdf/mdpdf.h"
#include "pdf/test_images.h"
#include "pdf/test_support.h"
#include "platform/rt/messages.h"
#include "platform/testing/tempdir.h"

namespace {

using pdf_test::MakeJpeg;
using pdf_test::MakePng;
using pdf_test::Png;
using pdf_test::PngSpec;
using pdf_test::WithPalette;
using pdf_test::WithTransparency;
using pdf_test::TestWriter;
using testing_support::TempDir;
using testing_support::WriteFileBytes;

// The channels are ints rather than bytes so that a table row can hold -1 in r, which tells the
// caller to skip the colour check for that picture.
struct Rgb {
  int r, g, b;
};

// Each test gets its own recorded message sink and temporary folder, so neither messages nor files
// pass from one test to the next. Within a test both are shared: a picture written under a name
// used before replaces the earlier one.
class ImageTest : public ::testing::Test {
 protected:
  rt::RecordingSink sink_;
  // Must come after sink_: it is built on a reference to it, and members are destroyed in reverse
  // order, so the sink outlives this object.
  rt::ScopedMessageSink scoped_{sink_};
  TempDir dir_;

  // Returns the full path, ready to hand to the writer. A failed write is recorded as a test
  // failure, but the path still comes back and the test goes on.
  std::string Write(const std::string& name, const std::string& bytes) {
    EXPECT_TRUE(WriteFileBytes(dir_.file(name), bytes));
    return dir_.file(name);
  }

  // Draws `image` as a 100 x 100 mm picture at (50, 50) on one page into
  // `pdf`; false (with the writer's error in `w`) when the drawing failed.
  static bool DrawPicture(TestWriter& w, const std::string& image, const std::string& pdf) {
    // Output runs inside the same Draw as the picture, so a refusal by any of the four calls comes
    // back as one false result.
    return w.Draw([&] {
      w.Open();
      w.AddPage();
      w.Image(image, 50, 50, 100, 100);
      w.Output(pdf);
    });
  }

  // The colour at the centre of a 100 x 100 mm picture placed at (50, 50)
  // on a page rendered at 20 dpi.
  Rgb RenderCentre(const std::string& pdfFile) {
    // Starts at -1 so that the check below can succeed only if Run stores an exit status of 0.
    int status = -1;
    // With -singlefile pdftoppm adds no page number to the name, so the result is page.ppm each
    // time and a later call overwrites the picture of an earlier one.
    pdf_test::Run("pdftoppm -r 20 -singlefile '" + pdfFile + "' '" + dir_.file("page") + "'", &status);
    EXPECT_EQ(status, 0);
    const std::string ppm = testing_support::ReadFileBytes(dir_.file("page.ppm"));
    std::istringstream in(ppm);
    std::string magic;
    int width = 0, height = 0, maxval = 0;
    in >> magic >> width >> height >> maxval;
    // The pixels are the last width * height * 3 bytes of a PPM file, so counting back from the
    // end finds them without working out where the text header stops.
    const size_t start = ppm.size() - static_cast<size_t>(width) * height * 3;
    // The picture spans 50 to 150 mm both ways, so its centre is 100 mm from the left and from the
    // top: 100 / 25.4 * 20 = 78.7, cut to pixel 78. One number serves as both column and row.
    const int x = static_cast<int>(100 / 25.4 * 20);
    // Rows run from the top down with three bytes to a pixel, so this skips 78 whole rows and then
    // 78 pixels of the next.
    const size_t at = start + (static_cast<size_t>(x) * width + x) * 3;
    // The casts matter where char is signed: a byte of 0xC8 would otherwise become -56 instead of
    // 200.
    return {static_cast<unsigned char>(ppm[at]), static_cast<unsigned char>(ppm[at + 1]),
            static_cast<unsigned char>(ppm[at + 2])};
  }
};

TEST_F(ImageTest, EverySupportedKindEmbedsAndRenders) {
  // The expected colours follow from the sample bytes. 0x40 is grey 64, and C8 1E 28 is 200, 30,
  // 40. In indexed.png the byte 0x11 holds two 4-bit indexes of 1, and palette entry 1 is 20 40
  // E0, that is 32, 64, 224. The transparent colours in rgbkey.png and greykey.png differ from the
  // pixels drawn, so those pictures stay visible.
  const struct {
    // The extension matters: no type is passed to Image, so the kind is taken from the name. The
    // rows cover capitals (JPEG) and jdz as names for JPEG data.
    const char* name;
    std::string bytes;
    // Text that must stand at the start of a line of the PDF. An entry may stop short of the
    // line's end, as the /Indexed ones do before the palette object.
    std::vector<std::string> objectLines;
    // A negative r leaves out the rendering check; the CMYK row uses it.
    Rgb centre;
  } cases[] = {
      {"grey.png", MakePng(Png(8, 0, "\x40\x40")),
       {"/ColorSpace /DeviceGray", "/BitsPerComponent 8", "/Filter /FlateDecode",
        "/DecodeParms << /Predictor 15 /Colors 1 /BitsPerComponent 8 /Columns 2 >>"},
       {64, 64, 64}},
      {"bits.png", MakePng(Png(1, 0, "\xFF")),
       {"/ColorSpace /DeviceGray", "/BitsPerComponent 1"}, {255, 255, 255}},
      {"rgb.png", MakePng(Png(8, 2, "\xC8\x1E\x28\xC8\x1E\x28")),
       {"/ColorSpace /DeviceRGB", "/DecodeParms << /Predictor 15 /Colors 3 /BitsPerComponent 8 /Columns 2 >>"},
       {200, 30, 40}},
      {"rgbkey.png",
       MakePng(WithTransparency(Png(8, 2, std::string("\x00\x80\x00\x00\x80\x00", 6)),
                                std::string("\x00\x01\x00\x02\x00\x03", 6))),
       {"/Mask [1 1 2 2 3 3]"}, {0, 128, 0}},
      {"greykey.png",
       MakePng(WithTransparency(Png(8, 0, "\x10\x10"), std::string("\x00\x07", 2))),
       {"/Mask [7 7 ]"}, {16, 16, 16}},
      // 16 palette entries: the highest index is 15; the first 0 in tRNS is entry 2.
      {"indexed.png",
       MakePng(WithTransparency(
           WithPalette(Png(4, 3, "\x11"), std::string(3, '\0') + "\x20\x40\xE0" + std::string(42, '\x7F'), 3),
           std::string("\xFF\xFF\x00\x80", 4))),
       {"/ColorSpace [/Indexed /DeviceRGB 15 ", "/Mask [2 2 ]",
        "/DecodeParms << /Predictor 15 /Colors 1 /BitsPerComponent 4 /Columns 2 >>"},
       {32, 64, 224}},
      {"grey.jpg", MakeJpeg(1), {"/ColorSpace /DeviceGray", "/Filter /DCTDecode"}, {128, 128, 128}},
      {"colour.JPEG", MakeJpeg(3), {"/ColorSpace /DeviceRGB", "/Filter /DCTDecode"}, {128, 128, 128}},
      {"cmyk.jdz", MakeJpeg(4), {"/ColorSpace /DeviceCMYK", "/BitsPerComponent 8"}, {-1, -1, -1}},
      {"progressive.jpg", pdf_test::MakeProgressiveJpeg(), {"/ColorSpace /DeviceGray"}, {128, 128, 128}},
      // Filters undone before the palette indexes are checked: Sub over 1, 0 gives 1, 1.
      {"subfilter.png",
       pdf_test::AssemblePng({{"IHDR", pdf_test::IhdrData(2, 2, 8, 3)},
                              {"PLTE", std::string(3, '\0') + "\x20\x40\xE0"},
                              {"IDAT", pdf_test::Deflate(std::string("\x01\x01\x00\x02\x00\x00", 6))},
                              {"IEND", ""}}),
       {"/ColorSpace [/Indexed /DeviceRGB 1 "}, {32, 64, 224}},
  };
  for (const auto& c : cases) {
    const std::string image = Write(c.name, c.bytes);
    // A new writer for each picture, so that its image is numbered /I1 again and a failure in one
    // case can't carry over to the next.
    TestWriter w;
    const std::string pdf = dir_.file(std::string(c.name) + ".pdf");
    // An assertion and not an expectation, because every check below needs the finished PDF.
    ASSERT_TRUE(DrawPicture(w, image, pdf)) << c.name << ": " << w.LastError();
    const std::string bytes = w.Bytes();
    // The matrix gives width 100, height 100 and the lower left corner. PDF's y axis points up
    // while the page origin has been moved to the top edge, so the bottom of the picture lies at
    // -(50 + 100) = -150.
    EXPECT_NE(bytes.find("q 100 0 0 100 50 -150 cm /I1 Do Q\n"), std::string::npos) << c.name;
    for (const std::string& line : c.objectLines) {
      // The line feed in front ties the match to the start of a line, so the same words in the
      // middle of another line don't count.
      EXPECT_NE(bytes.find("\n" + line), std::string::npos) << c.name << ": " << line;
    }
    EXPECT_TRUE(pdf_test::QpdfChecks(pdf)) << c.name;
    if (c.centre.r >= 0) {
      const Rgb got = RenderCentre(pdf);
      // A difference of 3 in 255 leaves room for rounding in decoding and rendering, yet still
      // tells the colours in the table apart.
      EXPECT_NEAR(got.r, c.centre.r, 3) << c.name;
      EXPECT_NEAR(got.g, c.centre.g, 3) << c.name;
      EXPECT_NEAR(got.b, c.centre.b, 3) << c.name;
    }
  }
}

// A CMYK logo from a print shop's program (samples stored inverted, marked
// by its "Adobe" segment) prints as it looks, not as a negative; an
// unmarked one is left as stored.
TEST_F(ImageTest, InvertedCmykJpegIsNotPrintedAsANegative) {
  // The Decode array swaps the ends of each of the four components, so a stored 255 is read as no
  // ink and a stored 0 as full ink. The marked picture must therefore come out white (255) and the
  // unmarked one black (0).
  const struct {
    const char* name;
    bool adobe;
    bool decodeLine;
    int centre;
  } cases[] = {{"adobe.jpg", true, true, 255}, {"plain.jpg", false, false, 0}};
  for (const auto& c : cases) {
    const std::string image = Write(c.name, pdf_test::MakeFullCmykJpeg(c.adobe));
    TestWriter w;
    const std::string pdf = dir_.file(std::string(c.name) + ".pdf");
    ASSERT_TRUE(DrawPicture(w, image, pdf)) << c.name << ": " << w.LastError();
    // Comparing two booleans checks both directions: the marked file must have the line and the
    // unmarked one must not.
    EXPECT_EQ(w.Bytes().find("\n/Decode [1 0 1 0 1 0 1 0]\n") != std::string::npos, c.decodeLine) << c.name;
    EXPECT_TRUE(pdf_test::QpdfChecks(pdf)) << c.name;
    const Rgb got = RenderCentre(pdf);
    // The wide margin of 40 allows for the renderer's own conversion from CMYK to RGB, which need
    // not reach pure black or white. A negative would be off by about 255 and still fail.
    EXPECT_NEAR(got.r, c.centre, 40) << c.name;
    EXPECT_NEAR(got.g, c.centre, 40) << c.name;
    EXPECT_NEAR(got.b, c.centre, 40) << c.name;
  }
}

// A PNG whose image data is longer than one piece of the output buffer
// (64 KB) goes into the file whole, as a logo of that size must.
TEST_F(ImageTest, PngDataLongerThanABufferPieceIsWrittenWhole) {
  // The raw image is 300 rows of one filter byte and 900 sample bytes, 270300 bytes in all.
  const uint32_t side = 300;
  std::string raw;
  // A fixed seed gives the same bytes on every run, so a failure can be repeated.
  uint32_t seed = 12345;
  for (uint32_t y = 0; y < side; ++y) {
    // Each PNG row starts with its filter type; 0 means the samples are stored as they are.
    raw += '\0';
    for (uint32_t x = 0; x < side * 3; ++x) {
      // Noise hardly compresses, which keeps the packed data long. The unsigned product wraps by
      // design, and the top byte is taken because the low bits of such a generator repeat after
      // short periods.
      seed = seed * 1103515245u + 12345u;
      raw += static_cast<char>(seed >> 24);
    }
  }
  const std::string packed = pdf_test::Deflate(raw);
  // Guards the premise of the test: more than 2 * 65520 = 131040 bytes can't fit into two pieces,
  // so the data crosses at least two piece boundaries.
  ASSERT_GT(packed.size(), 65520u * 2);
  const std::string image =
      Write("big.png", pdf_test::AssemblePng({{"IHDR", pdf_test::IhdrData(side, side, 8, 2)},
                                              {"IDAT", packed},
                                              {"IEND", ""}}));
  TestWriter w;
  const std::string pdf = dir_.file("big.pdf");
  ASSERT_TRUE(DrawPicture(w, image, pdf)) << w.LastError();
  // The sink must hold no entry of any kind, not merely no error.
  EXPECT_TRUE(sink_.Entries().empty());
  const std::string bytes = testing_support::ReadFileBytes(pdf);
  // Compares the whole stream with the IDAT data. The compressed bytes have to pass through
  // unchanged, and /Length has to count exactly those bytes, without the line feed before
  // endstream.
  EXPECT_NE(bytes.find("/Length " + std::to_string(packed.size()) + " >>\nstream\n" + packed + "\nendstream"),
            std::string::npos);
  EXPECT_TRUE(pdf_test::QpdfChecks(pdf));
}

// Places one PNG twice and a JPEG once, then checks the placement matrices, the number of image
// objects and the resource names that tie the two together.
TEST_F(ImageTest, OneFileIsStoredOnceAndPlacedByNumber) {
  PngSpec logo = Png(8, 0, std::string(200, '\x20'));
  // The 2 : 1 shape is what makes the derived height recognisable: at 40 mm wide the picture has
  // to be 40 * 100 / 200 = 20 mm high.
  logo.width = 200;
  logo.height = 100;
  Write("logo.png", MakePng(logo));
  Write("other.jpg", MakeJpeg(3));
  // The last argument is the image folder, in which a bare name such as logo.png is looked up.
  // This is the plain writer class, so the result is read back from the output file.
  pdf::MDPDF folderWriter(std::nullopt, std::nullopt, pdf_test::InstallFolder(), dir_.path());
  ASSERT_TRUE(folderWriter.Draw([&] {
    folderWriter.Open();
    folderWriter.AddPage();
    folderWriter.Image("logo.png", 10, 20, 40);           // from the image folder, h from the picture
    // The name is in capitals while the file was written in small letters, so this also shows that
    // case plays no part in recognising an image already loaded. The height given here overrides
    // the picture's own proportions.
    folderWriter.Image(dir_.file("LOGO.PNG"), 10, 50, 40, 10);  // same file: same image
    folderWriter.Image("other.jpg", 10, 70, 0, 5);       // zero width stays zero
    folderWriter.Output(dir_.file("twice.pdf"));
  }));
  const std::string bytes = testing_support::ReadFileBytes(dir_.file("twice.pdf"));
  // Top at 20 plus the derived height 20 puts the lower edge at -40. The next two placements
  // follow the same sum: 50 + 10 = 60 and 70 + 5 = 75.
  EXPECT_NE(bytes.find("q 40 0 0 20 10 -40 cm /I1 Do Q\n"), std::string::npos);
  EXPECT_NE(bytes.find("q 40 0 0 10 10 -60 cm /I1 Do Q\n"), std::string::npos);
  EXPECT_NE(bytes.find("q 0 0 0 5 10 -75 cm /I2 Do Q\n"), std::string::npos);
  // Two image objects for three placements: the second use of the logo must refer to the first
  // object instead of storing the picture again.
  size_t images = 0;
  for (size_t at = bytes.find("/Subtype /Image"); at != std::string::npos;
       at = bytes.find("/Subtype /Image", at + 1)) {
    ++images;
  }
  EXPECT_EQ(images, 2u);
  // Object 1 is the page tree and 2 to 4 belong to the single page. No font is set, so the images
  // take the next numbers, 5 and 6.
  EXPECT_NE(bytes.find("/XObject <<\n/I1 5 0 R\n/I2 6 0 R\n>> >> >>"), std::string::npos);
  EXPECT_TRUE(pdf_test::QpdfChecks(dir_.file("twice.pdf")));
}

TEST_F(ImageTest, JpegSizeLimit) {
  const std::string base = MakeJpeg(1);
  // The padding goes into a segment of its own, whose marker and length field take two bytes each;
  // hence the 4 subtracted beside the size of the plain picture.
  const std::string padding65000(65000 - base.size() - 4, 'x');
  const std::string atLimit = Write("limit.jpg", MakeJpeg(1, padding65000));
  // Confirms the sum above, so that the two files really lie on either side of the limit: 65000
  // bytes here, 65001 for the other.
  ASSERT_EQ(testing_support::ReadFileBytes(atLimit).size(), 65000u);
  const std::string over = Write("over.jpg", MakeJpeg(1, padding65000 + "x"));
  TestWriter ok;
  EXPECT_TRUE(ok.Draw([&] {
    ok.Open();
    ok.AddPage();
    ok.Image(atLimit, 0, 0, 10);
    ok.Output(dir_.file("limit.pdf"));
  })) << ok.LastError();
  EXPECT_TRUE(pdf_test::QpdfChecks(dir_.file("limit.pdf")));
  TestWriter refused;
  // There is no Output here, so the refusal has to come while the picture is being placed and not
  // when the file is written.
  EXPECT_FALSE(refused.Draw([&] {
    refused.Open();
    refused.AddPage();
    refused.Image(over, 0, 0, 10);
  }));
  EXPECT_EQ(refused.LastError(), "File Jpeg troppo grande: " + over);
}

// Each row spoils one thing in an otherwise valid picture and expects the message for just that.
// The offsets used to spoil it come from the fixed layout of PNG chunks and JPEG segments.
TEST_F(ImageTest, BrokenAndUnsupportedFilesAreRefused) {
  const std::string png = MakePng(Png(8, 2, std::string(6, '\x10')));
  // Overwrites bytes in place on a copy. The length stays the same, so offsets found in the
  // original remain valid.
  auto patched = [](std::string bytes, size_t at, const std::string& with) {
    bytes.replace(at, with.size(), with);
    return bytes;
  };
  // A header field changed as a file written that way would hold it: with
  // the header's CRC made right again.
  auto withIhdr = [&](size_t at, const std::string& with) {
    std::string bytes = patched(png, at, with);
    // Replaces the whole IHDR chunk, 25 bytes from offset 8: length 4, type 4, data 13, CRC 4. The
    // data starts at offset 16, so depth is byte 24, colour type 25, compression 26, filter 27 and
    // interlacing 28.
    return bytes.replace(8, 25, pdf_test::PngChunk("IHDR", bytes.substr(16, 13)));
  };
  // The chunk's length field, just after the 8-byte signature; its type name is 4 bytes further
  // on.
  const size_t ihdr = 8;
  // Where the first chunk after IHDR (tEXt) starts.
  const size_t second = 8 + 25;
  // Steps back from the type name to the length field in front of it. A cut at idat + 10 therefore
  // keeps the length, the type and two bytes of data.
  const size_t idat = png.find("IDAT") - 4;
  const std::string jpeg = MakeJpeg(3);
  // Start of the frame header marker. The sample precision is at sof + 4, and a cut at sof + 6
  // ends the file halfway through the height.
  const size_t sof = jpeg.find("\xFF\xC0");
  const struct {
    const char* name;
    std::string bytes;
    // Type passed to Image; with an empty one, the type comes from the file name.
    const char* type;
    // Null for the names whose type is not supported: their message ends with the type instead of
    // the path, and is checked after the loop.
    const char* message;  // the file name follows
  } cases[] = {
      {"noext", png, "", "Il file immagine non ha estensione e nessun tipo è stato specificato: "},
      {"a.gif", png, "", nullptr},
      {"a.b.png", png, "", nullptr},
      {"notpng.png", "GIF89a and more bytes", "", "Not a PNG file: "},
      {"short.png", png.substr(0, 5), "", "Not a PNG file: "},
      {"noihdr.png", patched(png, ihdr + 4, "IHDX"), "", "Incorrect PNG file: "},
      {"deep.png", withIhdr(24, "\x10"), "", "16-bit depth not supported: "},
      {"alpha.png", withIhdr(25, "\x06"), "", "Alpha channel not supported: "},
      {"greyalpha.png", withIhdr(25, "\x04"), "", "Alpha channel not supported: "},
      {"compress.png", withIhdr(26, "\x01"), "", "Unknown compression method: "},
      {"filter.png", withIhdr(27, "\x01"), "", "Unknown filter method: "},
      {"interlaced.png", withIhdr(28, "\x01"), "", "Interlacing not supported: "},
      {"nopalette.png", withIhdr(25, "\x03"), "", "Missing palette in: "},
      {"truncated.png", png.substr(0, idat + 10), "", "Incorrect PNG file: "},
      {"noiend.png", png.substr(0, png.size() - 12), "", "Incorrect PNG file: "},
      {"huge.png", patched(png, second, std::string("\x7F\xFF\xFF\xF0", 4)), "", "Incorrect PNG file: "},
      {"negative.png", patched(png, second, std::string("\xFF\xFF\xFF\xFF", 4)), "", "Incorrect PNG file: "},
      {"ihdrlie.png", patched(png, ihdr, std::string("\x00\x00\x10\x00", 4)), "", "Incorrect PNG file: "},
      {"missing.jpg", "", "", "File immagine errato o mancante: "},
      {"notjpeg.jpg", "not a jpeg at all", "", "File immagine errato o mancante: "},
      {"cutjpeg.jpg", jpeg.substr(0, sof + 6), "", "File immagine errato o mancante: "},
      {"liejpeg.jpg", patched(jpeg, 2, std::string("\xFF\xDB\xFF\xF0", 4)), "", "File immagine errato o mancante: "},
      {"twelvebit.jpg", patched(jpeg, sof + 4, "\x0C"), "", "File immagine errato o mancante: "},
  };
  for (const auto& c : cases) {
    const std::string file = dir_.file(c.name);
    // A row with no bytes writes no file, which is how missing.jpg tests a path that doesn't
    // exist.
    if (!c.bytes.empty()) Write(c.name, c.bytes);
    TestWriter w;
    EXPECT_FALSE(w.Draw([&] {
      w.Open();
      w.AddPage();
      w.Image(file, 0, 0, 10, 0, c.type);
    })) << c.name;
    if (c.message != nullptr) {
      EXPECT_EQ(w.LastError(), c.message + file) << c.name;
    }
  }
  // Uses the file the loop left behind. It holds a valid PNG, so the refusal rests on the
  // extension and not on the content.
  TestWriter gif;
  EXPECT_FALSE(gif.Draw([&] { gif.AddPage(); gif.Image(dir_.file("a.gif"), 0, 0, 1); }));
  EXPECT_EQ(gif.LastError(), "Il file immagine è di un tipo non supportato: gif");
  // The type follows the first dot of the name, not of a folder.
  TestWriter dotted;
  EXPECT_FALSE(dotted.Draw([&] { dotted.AddPage(); dotted.Image(dir_.file("a.b.png"), 0, 0, 1); }));
  EXPECT_EQ(dotted.LastError(), "Il file immagine è di un tipo non supportato: b.png");
  // A name without a dot is read as the type given.
  Write("jpegnoext", jpeg);
  // Also shows that the type may be given in capitals and that AddPage works without a call of
  // Open before it.
  TestWriter typed;
  EXPECT_TRUE(typed.Draw([&] { typed.AddPage(); typed.Image(dir_.file("jpegnoext"), 0, 0, 1, 0, "JPG"); }));
}

// Every cut of a picture file before its end is refused, and damaged bytes
// anywhere never take the reader past the end of the file.
TEST_F(ImageTest, TruncatedAndDamagedFilesNeverReadPastTheirEnd) {
  // A palette picture has one more chunk than a plain one, so the cuts below also fall inside
  // PLTE. Its indexes 0 and 1 both lie within the two colours, which keeps the uncut file valid.
  const std::string png = MakePng(WithPalette(Png(8, 3, "\x00\x01"), std::string(6, '\x40')));
  const std::string jpeg = MakeJpeg(3);
  const std::string pngFile = dir_.file("cut.png");
  const std::string jpegFile = dir_.file("cut.jpg");
  // Tells whether the picture was embedded. Each try needs a new writer, because one that has
  // failed refuses all further drawing.
  auto accepted = [&](const std::string& file) {
    TestWriter w;
    return w.Draw([&] {
      w.Open();
      w.AddPage();
      w.Image(file, 0, 0, 10);
    });
  };
  // Starts with an empty file and ends one byte short of the whole one.
  for (size_t n = 0; n < png.size(); ++n) {
    Write("cut.png", png.substr(0, n));
    EXPECT_FALSE(accepted(pngFile)) << n;
  }
  for (size_t n = 0; n < jpeg.size(); ++n) {
    Write("cut.jpg", jpeg.substr(0, n));
    EXPECT_FALSE(accepted(jpegFile)) << n;
  }
  Write("cut.jpg", jpeg);
  // The counterpart to the cuts: the whole file is accepted, so the refusals above come from the
  // cutting and not from the picture.
  EXPECT_TRUE(accepted(jpegFile));
  uint32_t seed = 12345;
  for (int round = 0; round < 300; ++round) {
    // Even rounds damage the PNG and odd ones the JPEG, 150 of each, each time from an undamaged
    // copy.
    std::string damaged = round % 2 == 0 ? png : jpeg;
    for (int k = 0; k < 3; ++k) {
      seed = seed * 1103515245 + 12345;
      // Position and new value come from different shifts of the same number. Two of the three
      // changes may hit the same byte, or write the value already there.
      damaged[(seed >> 8) % damaged.size()] = static_cast<char>(seed >> 24);
    }
    Write(round % 2 == 0 ? "cut.png" : "cut.jpg", damaged);
    // The result is left unchecked on purpose, since some changes, such as one in a JPEG's sample
    // data, can leave an acceptable file. What counts is that the call returns.
    accepted(round % 2 == 0 ? pngFile : jpegFile);
  }
}

// Damaged and hostile pictures, each refused with a message that says why,
// before anything of them reaches the PDF: broken checksums, compressed data
// cut short or damaged, colour type and depth pairs PNG does not allow,
// unknown filters, chunks out of order, palette indexes beyond the palette,
// declared sizes no reader should be asked to expand, JPEG data without its
// tables, scan or end.
TEST_F(ImageTest, HostileFilesAreRefusedWithAMessage) {
  using pdf_test::AssemblePng;
  using pdf_test::Deflate;
  using pdf_test::IhdrData;
  using pdf_test::PngChunks;
  using pdf_test::RawChunk;
  // Two pixels of three bytes to a row; the file declares two rows, a number that the messages
  // about row counts repeat.
  const PngSpec rgbSpec = Png(8, 2, std::string(6, '\x10'));
  const std::vector<RawChunk> rgb = PngChunks(rgbSpec);  // IHDR tEXt IDAT IEND
  const std::string palette2(6, '\x40');                 // two colours
  // Inserts a chunk before position `at`. The list is taken by value, so the shared one stays
  // whole for the next row, and only the fault intended is in the file.
  auto with = [](std::vector<RawChunk> chunks, size_t at, const RawChunk& extra) {
    chunks.insert(chunks.begin() + static_cast<std::ptrdiff_t>(at), extra);
    return AssemblePng(chunks);
  };
  auto replaced = [](std::vector<RawChunk> chunks, size_t at, const RawChunk& chunk) {
    chunks[at] = chunk;
    return AssemblePng(chunks);
  };
  // The file with one byte of a chunk's CRC changed.
  auto badCrc = [](const std::vector<RawChunk>& chunks, size_t index) {
    std::string bytes = AssemblePng(chunks);
    // Skips the signature, then adds each chunk's data plus 12 bytes for length, type and CRC.
    // After the loop `at` is just past the chosen chunk, so at - 1 is the last byte of its CRC.
    size_t at = 8;
    for (size_t i = 0; i <= index; ++i) at += 12 + chunks[i].data.size();
    bytes[at - 1] = static_cast<char>(bytes[at - 1] ^ 0x01);
    return bytes;
  };
  // This is a single row: filter byte 0 and six sample bytes. A complete picture takes it twice,
  // the short one once and the long one three times; half-row.png has 7 + 3 of the 14 bytes.
  const std::string twoRows = std::string(1, '\0') + std::string(6, '\x10');
  std::string badAdler = Deflate(twoRows + twoRows);
  // A zlib stream ends with its Adler-32 checksum. Flipping one bit of the last byte leaves the
  // compressed data whole, so only the comparison of checksums can find the damage.
  badAdler.back() = static_cast<char>(badAdler.back() ^ 0x01);
  // The first row holds indexes 0 and 2, but two colours allow only 0 and 1.
  const std::string indexed = AssemblePng({{"IHDR", IhdrData(2, 2, 8, 3)},
                                           {"PLTE", palette2},
                                           {"IDAT", Deflate(std::string("\0\x00\x02\0\x00\x00", 6))},
                                           {"IEND", ""}});
  // At one bit per pixel 0x40 begins with the bits 0 and 1, so the second pixel asks for colour 1
  // of a palette holding only colour 0. A check on whole bytes would misread this.
  const std::string onBits = AssemblePng({{"IHDR", IhdrData(2, 1, 1, 3)},
                                          {"PLTE", palette2.substr(0, 3)},
                                          {"IDAT", Deflate(std::string("\0\x40", 2))},
                                          {"IEND", ""}});
  // The stored bytes 1 and 1 are both valid indexes, but filter type 1 adds the pixel to the left,
  // giving 1 and 2. The fault shows only once the filter has been undone.
  const std::string filtered = AssemblePng({{"IHDR", IhdrData(2, 1, 8, 3)},
                                            {"PLTE", palette2},
                                            {"IDAT", Deflate(std::string("\x01\x01\x01", 3))},
                                            {"IEND", ""}});
  std::vector<RawChunk> split = PngChunks(rgbSpec);
  const std::string packed = split[2].data;
  split[2].data = packed.substr(0, 5);
  // The two IDAT parts still join to valid data; only the tEXt chunk between them breaks the rule
  // that IDAT chunks follow each other directly.
  split.insert(split.begin() + 3, {{"tEXt", "a"}, {"IDAT", packed.substr(5)}});

  const std::string jpeg = MakeJpeg(3);
  const size_t dqt = jpeg.find("\xFF\xDB");
  const size_t sof = jpeg.find("\xFF\xC0");
  const size_t dht = jpeg.find("\xFF\xC4");
  const size_t sos = jpeg.find("\xFF\xDA");
  // Offsets count from a segment's marker. In the frame header, byte 1 is the coding type and
  // bytes 5 to 8 are height and width; in the scan header, byte 5 is the first component and byte
  // 6 its tables, so 0x11 asks for tables numbered 1.
  auto patched = [](std::string bytes, size_t at, const std::string& by) { return bytes.replace(at, by.size(), by); };
  // Takes out whole segments, so the rest still parses. The 69 bytes at dqt are marker 2, length
  // 2, table number 1 and 64 values.
  auto erased = [](std::string bytes, size_t at, size_t count) { return bytes.erase(at, count); };
  // Used to repeat segments: a frame header for three components is 19 bytes long, a scan header
  // 14.
  auto inserted = [](std::string bytes, size_t at, const std::string& what) { return bytes.insert(at, what); };
  // Opens a parenthesis that each row closes after its reason; the path comes last.
  const std::string badPng = "File PNG non valido (";
  const std::string badJpeg = "File JPEG non valido (";

  const struct {
    const char* name;
    std::string bytes;
    std::string message;  // the file name follows
  } cases[] = {
      {"crc-idat.png", badCrc(rgb, 2), badPng + "CRC errato nel blocco IDAT): "},
      {"crc-text.png", badCrc(rgb, 1), badPng + "CRC errato nel blocco tEXt): "},
      {"crc-ihdr.png", badCrc(rgb, 0), badPng + "CRC errato nel blocco IHDR): "},
      {"crc-iend.png", badCrc(rgb, 3), badPng + "CRC errato nel blocco IEND): "},
      {"cut-zlib.png", replaced(rgb, 2, {"IDAT", rgb[2].data.substr(0, rgb[2].data.size() - 6)}),
       badPng + "dati compressi interrotti prima della fine): "},
      {"adler.png", replaced(rgb, 2, {"IDAT", badAdler}), badPng + "dati compressi danneggiati): "},
      {"not-zlib.png", replaced(rgb, 2, {"IDAT", "plain bytes"}), badPng + "dati compressi danneggiati): "},
      {"short-rows.png", replaced(rgb, 2, {"IDAT", Deflate(twoRows)}),
       badPng + "dati dell'immagine più corti delle 2 righe dichiarate): "},
      {"long-rows.png", replaced(rgb, 2, {"IDAT", Deflate(twoRows + twoRows + twoRows)}),
       badPng + "dati dell'immagine oltre le 2 righe dichiarate): "},
      {"half-row.png", replaced(rgb, 2, {"IDAT", Deflate(twoRows + twoRows.substr(0, 3))}),
       badPng + "dati dell'immagine più corti delle 2 righe dichiarate): "},
      {"rgb4.png", replaced(rgb, 0, {"IHDR", IhdrData(2, 2, 4, 2)}),
       badPng + "profondità 4 non ammessa per il tipo di colore 2): "},
      {"rgb1.png", replaced(rgb, 0, {"IHDR", IhdrData(2, 2, 1, 2)}),
       badPng + "profondità 1 non ammessa per il tipo di colore 2): "},
      {"grey3.png", replaced(rgb, 0, {"IHDR", IhdrData(2, 2, 3, 0)}),
       badPng + "profondità 3 non ammessa per il tipo di colore 0): "},
      {"depth0.png", replaced(rgb, 0, {"IHDR", IhdrData(2, 2, 0, 3)}),
       badPng + "profondità 0 non ammessa per il tipo di colore 3): "},
      {"type1.png", replaced(rgb, 0, {"IHDR", IhdrData(2, 2, 8, 1)}), "Alpha channel not supported: "},
      {"filter5.png", replaced(rgb, 2, {"IDAT", Deflate(twoRows + "\x05" + twoRows.substr(1))}),
       badPng + "tipo di filtro 5 nella riga 2): "},
      {"two-ihdr.png", with(rgb, 1, rgb[0]), badPng + "IHDR ripetuto): "},
      {"plte-late.png", with(rgb, 3, {"PLTE", palette2}), badPng + "PLTE dopo i dati dell'immagine): "},
      {"plte-twice.png", with(PngChunks(WithPalette(Png(8, 3, std::string(2, '\0')), palette2)), 2, {"PLTE", palette2}),
       badPng + "PLTE ripetuto): "},
      {"plte-grey.png", with(PngChunks(Png(8, 0, "\x40\x40")), 2, {"PLTE", palette2}),
       badPng + "tavolozza in un'immagine a toni di grigio): "},
      {"plte-long.png", AssemblePng({{"IHDR", IhdrData(2, 1, 1, 3)}, {"PLTE", std::string(9, '\x40')},
                                     {"IDAT", Deflate(std::string("\0\x40", 2))}, {"IEND", ""}}),
       badPng + "tavolozza di 3 colori oltre i 2 della profondità 1): "},
      {"index.png", indexed, badPng + "indice di tavolozza 2 fuori dai 2 colori nella riga 1): "},
      {"index-bits.png", onBits, badPng + "indice di tavolozza 1 fuori dai 1 colori nella riga 1): "},
      {"index-filter.png", filtered, badPng + "indice di tavolozza 2 fuori dai 2 colori nella riga 1): "},
      {"huge.png", replaced(rgb, 0, {"IHDR", IhdrData(100000, 100000, 8, 2)}),
       "Immagine troppo grande (100000 x 100000 pixel; al massimo 25 milioni di pixel): "},
      {"wide.png", replaced(rgb, 0, {"IHDR", IhdrData(25000001, 1, 1, 0)}),
       "Immagine troppo grande (25000001 x 1 pixel; al massimo 25 milioni di pixel): "},
      {"split-idat.png", AssemblePng(split), badPng + "blocchi IDAT non consecutivi): "},
      {"critical.png", with(rgb, 2, {"ABCD", "x"}), badPng + "blocco critico sconosciuto ABCD): "},
      {"type.png", with(rgb, 2, {"ID1T", "x"}), badPng + "blocco di tipo non valido): "},
      {"no-idat.png", AssemblePng({rgb[0], rgb[1], rgb[3]}), badPng + "nessun dato dell'immagine): "},
      {"jpeg-cut-frame.jpg", jpeg.substr(0, sof + 19), badJpeg + "manca il marcatore di fine (EOI)): "},
      {"jpeg-cut-scan.jpg", jpeg.substr(0, jpeg.size() - 2), badJpeg + "manca il marcatore di fine (EOI)): "},
      {"jpeg-no-dqt.jpg", erased(jpeg, dqt, 69), badJpeg + "manca la tabella di quantizzazione (DQT) 0): "},
      {"jpeg-no-dht.jpg", erased(jpeg, dht, 44), badJpeg + "manca una tabella di Huffman (DHT) della scansione): "},
      {"jpeg-no-sos.jpg", jpeg.substr(0, sos) + "\xFF\xD9", badJpeg + "manca la scansione dell'immagine (SOS)): "},
      {"jpeg-table1.jpg", patched(jpeg, sos + 6, "\x11"),
       badJpeg + "manca una tabella di Huffman (DHT) della scansione): "},
      {"jpeg-component.jpg", patched(jpeg, sos + 5, "\x09"),
       badJpeg + "scansione (SOS) di un componente inesistente): "},
      {"jpeg-two-frames.jpg", inserted(jpeg, dht, jpeg.substr(sof, 19)),
       badJpeg + "più di un'intestazione di fotogramma (SOF)): "},
      {"jpeg-arith.jpg", patched(jpeg, sof + 1, "\xC9"),
       badJpeg + "codifica JPEG non supportata: solo sequenziale o progressiva di Huffman): "},
      {"jpeg-lossless.jpg", patched(jpeg, sof + 1, "\xC3"),
       badJpeg + "codifica JPEG non supportata: solo sequenziale o progressiva di Huffman): "},
      {"jpeg-two.jpg", MakeJpeg(2), badJpeg + "2 componenti di colore non ammessi): "},
      {"jpeg-huffman.jpg", patched(jpeg, dht + 5, "\x02"), badJpeg + "tabella di Huffman (DHT) non valida): "},
      {"jpeg-dqt.jpg", patched(jpeg, dqt + 4, "\x05"), badJpeg + "tabella di quantizzazione (DQT) non valida): "},
      {"jpeg-scan-first.jpg", inserted(jpeg, dqt, jpeg.substr(sos, 14)), "File immagine errato o mancante: "},
      {"jpeg-huge.jpg", patched(jpeg, sof + 5, "\xFF\xFF\xFF\xFF"),
       "Immagine troppo grande (65535 x 65535 pixel; al massimo 25 milioni di pixel): "},
  };
  for (const auto& c : cases) {
    const std::string file = Write(c.name, c.bytes);
    TestWriter w;
    EXPECT_FALSE(w.Draw([&] {
      w.Open();
      w.AddPage();
      w.Image(file, 0, 0, 10);
    })) << c.name;
    // Compares the whole message, so a file refused for some other reason than the one its row is
    // about also fails the test.
    EXPECT_EQ(w.LastError(), c.message + file) << c.name;
  }
  // An unknown ancillary chunk is no fault, nor are bytes after the end of
  // a JPEG picture.
  for (const auto& [name, bytes] : {std::pair<std::string, std::string>{"extra.png", with(rgb, 2, {"zuBo", "x"})},
                                    {"trailer.jpg", jpeg + "trailing bytes"}}) {
    // The small first letter of zuBo marks the chunk as ancillary, which a reader may skip. ABCD
    // in the table above has a capital there, making it critical, and is refused.
    const std::string file = Write(name, bytes);
    TestWriter w;
    EXPECT_TRUE(w.Draw([&] {
      w.Open();
      w.AddPage();
      w.Image(file, 0, 0, 10);
    })) << name << ": " << w.LastError();
  }
}

// The pictures that seed the fuzz targets stay pictures the writer embeds.
TEST_F(ImageTest, FuzzSeedsAreAccepted) {
  // Counted so that an empty folder can't pass: the loop alone would succeed without trying a
  // single picture.
  size_t seeds = 0;
  for (const auto& entry : std::filesystem::directory_iterator(testing_support::SourceDir() + "pdf/fuzz_seeds")) {
    ++seeds;
    TestWriter w;
    EXPECT_TRUE(w.Draw([&] {
      w.Open();
      w.AddPage();
      w.Image(entry.path().string(), 0, 0, 10);
    })) << entry.path() << ": " << w.LastError();
  }
  EXPECT_GE(seeds, 4u);
}

// Calls the header reader directly on bytes in memory, with no writer or file involved.
TEST(JpegInfoTest, ReadsTheFrameHeader) {
  const auto info = pdf::mdGetJPEGInfo(MakeJpeg(3));
  // Stops here if nothing was read, since the lines below dereference the result.
  ASSERT_TRUE(info);
  EXPECT_EQ(info->width, 8);
  EXPECT_EQ(info->height, 8);
  EXPECT_EQ(info->components, 3);
  EXPECT_EQ(info->bits, 8);
  // Every prefix of a JPEG cut before its frame header is refused.
  const std::string jpeg = MakeJpeg(1);
  // For one component the header after its 2-byte marker is 11 bytes: length 2, precision 1,
  // height 2, width 2, component count 1 and 3 for the component. The last prefix tried lacks just
  // the final byte.
  const size_t frameEnd = jpeg.find("\xFF\xC0") + 2 + 11;
  for (size_t n = 0; n < frameEnd; ++n) EXPECT_FALSE(pdf::mdGetJPEGInfo(jpeg.substr(0, n))) << n;
}

}  // namespace

// JPEG and PNG embedding: each supported kind embeds and renders; broken and
// unsupported files are refused without reading past their end.
#include <gtest/gtest.h>

#include <sstream>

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

struct Rgb {
  int r, g, b;
};

class ImageTest : public ::testing::Test {
 protected:
  rt::RecordingSink sink_;
  rt::ScopedMessageSink scoped_{sink_};
  TempDir dir_;

  std::string Write(const std::string& name, const std::string& bytes) {
    EXPECT_TRUE(WriteFileBytes(dir_.file(name), bytes));
    return dir_.file(name);
  }

  // The colour at the centre of a 100 x 100 mm picture placed at (50, 50)
  // on a page rendered at 20 dpi.
  Rgb RenderCentre(const std::string& pdfFile) {
    int status = -1;
    pdf_test::Run("pdftoppm -r 20 -singlefile '" + pdfFile + "' '" + dir_.file("page") + "'", &status);
    EXPECT_EQ(status, 0);
    const std::string ppm = testing_support::ReadFileBytes(dir_.file("page.ppm"));
    std::istringstream in(ppm);
    std::string magic;
    int width = 0, height = 0, maxval = 0;
    in >> magic >> width >> height >> maxval;
    const size_t start = ppm.size() - static_cast<size_t>(width) * height * 3;
    const int x = static_cast<int>(100 / 25.4 * 20);
    const size_t at = start + (static_cast<size_t>(x) * width + x) * 3;
    return {static_cast<unsigned char>(ppm[at]), static_cast<unsigned char>(ppm[at + 1]),
            static_cast<unsigned char>(ppm[at + 2])};
  }
};

TEST_F(ImageTest, EverySupportedKindEmbedsAndRenders) {
  const struct {
    const char* name;
    std::string bytes;
    std::vector<std::string> objectLines;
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
  };
  for (const auto& c : cases) {
    const std::string image = Write(c.name, c.bytes);
    TestWriter w;
    const std::string pdf = dir_.file(std::string(c.name) + ".pdf");
    ASSERT_TRUE(w.Draw([&] {
      w.Open();
      w.AddPage();
      w.Image(image, 50, 50, 100, 100);
      w.Output(pdf);
    })) << c.name << ": " << w.LastError();
    const std::string bytes = w.Bytes();
    EXPECT_NE(bytes.find("q 100 0 0 100 50 -150 cm /I1 Do Q\n"), std::string::npos) << c.name;
    for (const std::string& line : c.objectLines) {
      EXPECT_NE(bytes.find("\n" + line), std::string::npos) << c.name << ": " << line;
    }
    EXPECT_TRUE(pdf_test::QpdfChecks(pdf)) << c.name;
    if (c.centre.r >= 0) {
      const Rgb got = RenderCentre(pdf);
      EXPECT_NEAR(got.r, c.centre.r, 3) << c.name;
      EXPECT_NEAR(got.g, c.centre.g, 3) << c.name;
      EXPECT_NEAR(got.b, c.centre.b, 3) << c.name;
    }
  }
}

TEST_F(ImageTest, OneFileIsStoredOnceAndPlacedByNumber) {
  PngSpec logo = Png(8, 0, std::string(200, '\x20'));
  logo.width = 200;
  logo.height = 100;
  Write("logo.png", MakePng(logo));
  Write("other.jpg", MakeJpeg(3));
  pdf::MDPDF folderWriter(std::nullopt, std::nullopt, pdf_test::InstallFolder(), dir_.path());
  ASSERT_TRUE(folderWriter.Draw([&] {
    folderWriter.Open();
    folderWriter.AddPage();
    folderWriter.Image("logo.png", 10, 20, 40);           // from the image folder, h from the picture
    folderWriter.Image(dir_.file("LOGO.PNG"), 10, 50, 40, 10);  // same file: same image
    folderWriter.Image("other.jpg", 10, 70, 0, 5);       // zero width stays zero
    folderWriter.Output(dir_.file("twice.pdf"));
  }));
  const std::string bytes = testing_support::ReadFileBytes(dir_.file("twice.pdf"));
  EXPECT_NE(bytes.find("q 40 0 0 20 10 -40 cm /I1 Do Q\n"), std::string::npos);
  EXPECT_NE(bytes.find("q 40 0 0 10 10 -60 cm /I1 Do Q\n"), std::string::npos);
  EXPECT_NE(bytes.find("q 0 0 0 5 10 -75 cm /I2 Do Q\n"), std::string::npos);
  size_t images = 0;
  for (size_t at = bytes.find("/Subtype /Image"); at != std::string::npos;
       at = bytes.find("/Subtype /Image", at + 1)) {
    ++images;
  }
  EXPECT_EQ(images, 2u);
  EXPECT_NE(bytes.find("/XObject <<\n/I1 5 0 R\n/I2 6 0 R\n>> >> >>"), std::string::npos);
  EXPECT_TRUE(pdf_test::QpdfChecks(dir_.file("twice.pdf")));
}

TEST_F(ImageTest, JpegSizeLimit) {
  const std::string base = MakeJpeg(1);
  const std::string padding65000(65000 - base.size() - 4, 'x');
  const std::string atLimit = Write("limit.jpg", MakeJpeg(1, padding65000));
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
  EXPECT_FALSE(refused.Draw([&] {
    refused.Open();
    refused.AddPage();
    refused.Image(over, 0, 0, 10);
  }));
  EXPECT_EQ(refused.LastError(), "File Jpeg troppo grande: " + over);
}

TEST_F(ImageTest, BrokenAndUnsupportedFilesAreRefused) {
  const std::string png = MakePng(Png(8, 2, std::string(6, '\x10')));
  auto patched = [](std::string bytes, size_t at, const std::string& with) {
    bytes.replace(at, with.size(), with);
    return bytes;
  };
  const size_t ihdr = 8;
  // Where the first chunk after IHDR (tEXt) starts.
  const size_t second = 8 + 25;
  const size_t idat = png.find("IDAT") - 4;
  const std::string jpeg = MakeJpeg(3);
  const size_t sof = jpeg.find("\xFF\xC0");
  const struct {
    const char* name;
    std::string bytes;
    const char* type;
    const char* message;  // the file name follows
  } cases[] = {
      {"noext", png, "", "Il file immagine non ha estensione e nessun tipo è stato specificato: "},
      {"a.gif", png, "", nullptr},
      {"a.b.png", png, "", nullptr},
      {"notpng.png", "GIF89a and more bytes", "", "Not a PNG file: "},
      {"short.png", png.substr(0, 5), "", "Not a PNG file: "},
      {"noihdr.png", patched(png, ihdr + 4, "IHDX"), "", "Incorrect PNG file: "},
      {"deep.png", patched(png, 24, "\x10"), "", "16-bit depth not supported: "},
      {"alpha.png", patched(png, 25, "\x06"), "", "Alpha channel not supported: "},
      {"greyalpha.png", patched(png, 25, "\x04"), "", "Alpha channel not supported: "},
      {"compress.png", patched(png, 26, "\x01"), "", "Unknown compression method: "},
      {"filter.png", patched(png, 27, "\x01"), "", "Unknown filter method: "},
      {"interlaced.png", patched(png, 28, "\x01"), "", "Interlacing not supported: "},
      {"nopalette.png", patched(png, 25, "\x03"), "", "Missing palette in: "},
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
  TestWriter gif;
  EXPECT_FALSE(gif.Draw([&] { gif.AddPage(); gif.Image(dir_.file("a.gif"), 0, 0, 1); }));
  EXPECT_EQ(gif.LastError(), "Il file immagine è di un tipo non supportato: gif");
  // The type follows the first dot of the name, not of a folder.
  TestWriter dotted;
  EXPECT_FALSE(dotted.Draw([&] { dotted.AddPage(); dotted.Image(dir_.file("a.b.png"), 0, 0, 1); }));
  EXPECT_EQ(dotted.LastError(), "Il file immagine è di un tipo non supportato: b.png");
  // A name without a dot is read as the type given.
  Write("jpegnoext", jpeg);
  TestWriter typed;
  EXPECT_TRUE(typed.Draw([&] { typed.AddPage(); typed.Image(dir_.file("jpegnoext"), 0, 0, 1, 0, "JPG"); }));
}

// Every cut of a picture file before its end is refused, and damaged bytes
// anywhere never take the reader past the end of the file.
TEST_F(ImageTest, TruncatedAndDamagedFilesNeverReadPastTheirEnd) {
  const std::string png = MakePng(WithPalette(Png(8, 3, "\x00\x01"), std::string(6, '\x40')));
  const std::string jpeg = MakeJpeg(3);
  const std::string pngFile = dir_.file("cut.png");
  const std::string jpegFile = dir_.file("cut.jpg");
  auto accepted = [&](const std::string& file) {
    TestWriter w;
    return w.Draw([&] {
      w.Open();
      w.AddPage();
      w.Image(file, 0, 0, 10);
    });
  };
  for (size_t n = 0; n < png.size(); ++n) {
    Write("cut.png", png.substr(0, n));
    EXPECT_FALSE(accepted(pngFile)) << n;
  }
  const size_t frameEnd = jpeg.find("\xFF\xC0") + 2 + 17;
  for (size_t n = 0; n < frameEnd; ++n) {
    Write("cut.jpg", jpeg.substr(0, n));
    EXPECT_FALSE(accepted(jpegFile)) << n;
  }
  uint32_t seed = 12345;
  for (int round = 0; round < 300; ++round) {
    std::string damaged = round % 2 == 0 ? png : jpeg;
    for (int k = 0; k < 3; ++k) {
      seed = seed * 1103515245 + 12345;
      damaged[(seed >> 8) % damaged.size()] = static_cast<char>(seed >> 24);
    }
    Write(round % 2 == 0 ? "cut.png" : "cut.jpg", damaged);
    accepted(round % 2 == 0 ? pngFile : jpegFile);
  }
}

TEST(JpegInfoTest, ReadsTheFrameHeader) {
  const auto info = pdf::mdGetJPEGInfo(MakeJpeg(3));
  ASSERT_TRUE(info);
  EXPECT_EQ(info->width, 8);
  EXPECT_EQ(info->height, 8);
  EXPECT_EQ(info->components, 3);
  EXPECT_EQ(info->bits, 8);
  // Every prefix of a JPEG cut before its frame header is refused.
  const std::string jpeg = MakeJpeg(1);
  const size_t frameEnd = jpeg.find("\xFF\xC0") + 2 + 11;
  for (size_t n = 0; n < frameEnd; ++n) EXPECT_FALSE(pdf::mdGetJPEGInfo(jpeg.substr(0, n))) << n;
}

}  // namespace

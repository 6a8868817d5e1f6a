#include "ui/images.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <set>

namespace ui {
namespace images_test {

TEST(ImagesTest, EightyThreeDistinctImagesOfTheirKindsAndSizes) {
  ASSERT_EQ(AllImages().size(), 83u);
  std::set<std::string_view> names;
  int bitmaps = 0, sized = 0;
  for (const ImageInfo& info : AllImages()) {
    EXPECT_TRUE(names.insert(info.name).second) << info.name;
    bitmaps += info.icon ? 0 : 1;
    sized += info.optionalArgs ? 1 : 0;
    const QPixmap p = LoadImage(info.name);
    ASSERT_FALSE(p.isNull()) << info.name;
    EXPECT_EQ(p.size(), QSize(info.width, info.height)) << info.name;
  }
  EXPECT_EQ(bitmaps, 62);
  EXPECT_EQ(sized, 20);
}

TEST(ImagesTest, NamesMatchWithoutRegardToCaseAndSizedClassesLoadAlike) {
  const struct {
    const char* asked;
    const char* stored;
  } cases[] = {{"BookOpen", "BOOKOPEN"}, {"partibmp", "PARTIBMP"}, {"TGCol", "TGCOL"}, {"AddExt", "ADDEXT"}};
  for (const auto& c : cases) {
    const ImageInfo* info = FindImage(c.asked);
    ASSERT_NE(info, nullptr) << c.asked;
    EXPECT_EQ(info->name, c.stored);
    EXPECT_EQ(LoadImage(c.asked).toImage(), LoadImage(c.stored).toImage());
  }
  EXPECT_EQ(FindImage("NOSUCH"), nullptr);
  EXPECT_TRUE(LoadImage("NOSUCH").isNull());
  EXPECT_EQ(BCPALM().Pixmap().size(), QSize(33, 33));
  EXPECT_EQ(BCPALM().Pixmap().toImage(), Bitmap("BCPALM").Pixmap().toImage());
  EXPECT_EQ(INGRA().Pixmap().size(), QSize(20, 21));
}

// A command's picture is the theme's picture of that command, so that no
// two commands read alike (the theme's "edit-delete" is a shredder that
// reads as a printer next to "Stampa").
TEST(ImagesTest, PicturesMatchTheirCommands) {
  const struct {
    const char* name;
    const char* picture;
  } cases[] = {{"ELIMINA", "places/user-trash"}, {"STAMPA", "actions/document-print"}, {"SALVA", "actions/document-save"}};
  for (const auto& c : cases) {
    const ImageInfo* info = FindImage(c.name);
    ASSERT_NE(info, nullptr) << c.name;
    EXPECT_EQ(info->theme, c.picture) << c.name;
  }
}

TEST(ImagesTest, WithoutTheThemeEveryImageIsDrawn) {
  const std::string saved = ImageThemeFolder();
  SetImageThemeFolder("/nonexistent/theme");
  const QPixmap drawn = SALVA().Pixmap();
  SetImageThemeFolder(saved);
  EXPECT_FALSE(drawn.isNull());
  EXPECT_EQ(drawn.size(), QSize(32, 32));
}

TEST(ImagesTest, ListNumbersFollowTheOrderOfAdding) {
  ImageList agenda;
  EXPECT_EQ(agenda.Add(NO_ICO()), 0);
  agenda.Add(EUROR());
  agenda.Add(EUROV());
  agenda.Add(SMICONOK());
  EXPECT_EQ(agenda.Add(INGRA()), 4);
  EXPECT_EQ(agenda.Count(), 5);
  EXPECT_EQ(agenda.At(0).pixmap(16, 16).toImage(), QIcon(NO_ICO().Pixmap()).pixmap(16, 16).toImage());
}

TEST(ImagesTest, ButtonsShowTheImageAndTheFunctionKeyTip) {
  EXPECT_EQ(ButtonTip(4, "Abbandona"), "F4 - Abbandona");
  EXPECT_EQ(ButtonTip(0, "Salva"), "Salva");
  QPushButton b("text");
  SetButtonImage(b, ABBANDONA(), ButtonTip(4, "Abbandona"));
  EXPECT_EQ(b.toolTip(), "F4 - Abbandona");
  EXPECT_TRUE(b.text().isEmpty());
  EXPECT_FALSE(b.icon().isNull());
  EXPECT_EQ(b.iconSize(), QSize(32, 32));
}

}  // namespace images_test
}  // namespace ui

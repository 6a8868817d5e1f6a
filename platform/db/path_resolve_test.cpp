#include "platform/db/path_resolve.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/testing/tempdir.h"

namespace path_resolve_test {

using testing_support::TempDir;

TEST(PathResolve, FindsFilesWhateverTheirCase) {
  TempDir dir;
  for (const char* name : {"S_Bil.CDX", "MaccUt.tdz", "commvo.tdz", "exact.fpt", "EXACT.FPT", "ÀCCENTO.tdz"}) {
    ASSERT_TRUE(testing_support::WriteFileBytes(dir.file(name), "x"));
  }
  ASSERT_EQ(::mkdir(dir.file("Anno2024").c_str(), 0777), 0);
  ASSERT_TRUE(testing_support::WriteFileBytes(dir.file("Anno2024/MoviDoc.TDZ"), "x"));

  const std::pair<std::string, std::string> cases[] = {
      {"s_bil.cdx", "S_Bil.CDX"},   {"S_BIL.CDX", "S_Bil.CDX"},
      {"S_bil.cdx", "S_Bil.CDX"},   {"maccut.tdz", "MaccUt.tdz"},
      {"CommVo.tdz", "commvo.tdz"}, {"exact.fpt", "exact.fpt"},
      {"Exact.Fpt", "EXACT.FPT"},  // several matches: byte order, stable
      {"àccento.TDZ", "ÀCCENTO.tdz"},
      {"anno2024/movidoc.tdz", "Anno2024/MoviDoc.TDZ"},
  };
  for (const auto& [asked, found] : cases) {
    const std::optional<std::string> r = db::ResolveCaseInsensitive(dir.path(), asked);
    ASSERT_TRUE(r.has_value()) << asked;
    EXPECT_EQ(*r, dir.file(found)) << asked;
  }
  EXPECT_FALSE(db::ResolveCaseInsensitive(dir.path(), "missing.tdz"));
  EXPECT_FALSE(db::ResolveCaseInsensitive(dir.path(), "s_bil.cd"));
  EXPECT_FALSE(db::ResolveCaseInsensitive(dir.path(), "nofolder/movidoc.tdz"));
  // Without the trailing "/", and a whole path.
  std::string folder = dir.path();
  folder.pop_back();
  EXPECT_EQ(db::ResolveCaseInsensitive(folder, "S_BIL.cdx"), dir.file("S_Bil.CDX"));
  EXPECT_EQ(db::ResolvePath(dir.file("ANNO2024/movidoc.tdz")), dir.file("Anno2024/MoviDoc.TDZ"));
  EXPECT_EQ(db::ResolvePath(dir.file("exact.fpt")), dir.file("exact.fpt"));
  EXPECT_FALSE(db::ResolvePath(dir.file("none")));
}

TEST(PathResolve, PathHelpers) {
  EXPECT_EQ(db::WithTrailingSlash("/data"), "/data/");
  EXPECT_EQ(db::WithTrailingSlash("/data/"), "/data/");
  EXPECT_EQ(db::WithTrailingSlash("/data//"), "/data/");
  EXPECT_EQ(db::WithTrailingSlash(""), "");
  EXPECT_EQ(db::FromWindowsPath("C:\\ZUBO\\DATI\\2024\\"), "C:/ZUBO/DATI/2024/");
  EXPECT_EQ(db::ReplaceExtension("/a/b/anagrafi.tdz", ".fpt"), "/a/b/anagrafi.fpt");
  EXPECT_EQ(db::ReplaceExtension("/a.b/c", ".fpt"), "/a.b/c.fpt");
  EXPECT_EQ(db::ReplaceExtension("x.DBF", ".fpt"), "x.fpt");
}

}  // namespace path_resolve_test

// Leaf pages: a page extended by the items added at its end is the page a
// whole encoding gives, and it reads back.
#include "platform/db/cdx_page.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace db::cdx {
namespace cdx_page_test {

std::string KeyOf(size_t i, int keyLen, char fill) {
  std::string k = "K" + std::to_string(1000 + i * 7);
  if (i % 3 == 0) k += "XYZ";
  k.resize(static_cast<size_t>(keyLen), fill);
  return k;
}

TEST(CdxPageTest, AddingAtTheEndGivesTheWholeEncoding) {
  struct Case {
    int keyLen;
    char fill;
    bool compress;
    uint32_t firstRecno;
    uint32_t recnoStep;  // a large step outgrows the page's record-number width
  };
  const Case cases[] = {
      {10, ' ', true, 1, 1}, {30, ' ', true, 100, 3}, {8, '\0', false, 7, 1},
      {12, ' ', true, 1, 40000}, {3, ' ', true, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("keyLen " + std::to_string(c.keyLen) + " step " + std::to_string(c.recnoStep));
    const KeyFormat fmt{c.keyLen, c.fill, c.compress};
    Node grown;
    grown.attr = kAttrLeaf | kAttrRoot;
    uint8_t page[kPageSize];
    uint8_t whole[kPageSize];
    for (size_t i = 0;; ++i) {
      grown.items.push_back(Item{KeyOf(i, c.keyLen, c.fill), c.firstRecno + c.recnoStep * static_cast<uint32_t>(i), 0});
      Node fresh = grown;
      fresh.ItemsChanged();
      const bool fits = EncodeNode(fresh, fmt, whole);
      ASSERT_EQ(EncodeNode(grown, fmt, page), fits);
      if (!fits) break;
      ASSERT_EQ(std::vector<uint8_t>(page, page + kPageSize), std::vector<uint8_t>(whole, whole + kPageSize))
          << "after " << i + 1 << " items";
      grown.KeepImage(page);
      Node back;
      ASSERT_TRUE(DecodeNode(page, fmt, &back).ok());
      ASSERT_EQ(back.items.size(), grown.items.size());
      EXPECT_EQ(back.items.back().key, grown.items.back().key);
      EXPECT_EQ(back.items.back().recno, grown.items.back().recno);
    }
    EXPECT_GT(grown.items.size(), 3u);
  }
}

// Entries put in or taken out anywhere, the leaf re-encoded from its image
// after each change: always the whole encoding.
TEST(CdxPageTest, ChangesAnywhereGiveTheWholeEncoding) {
  std::mt19937 rng(7);
  for (const KeyFormat fmt : {KeyFormat{12, ' ', true}, KeyFormat{8, '\0', false}}) {
    Node node;
    node.attr = kAttrLeaf;
    uint8_t page[kPageSize];
    uint8_t whole[kPageSize];
    for (int step = 0; step < 3000; ++step) {
      const bool add = node.items.size() < 3 || rng() % 3 != 0;
      const size_t pos = rng() % (node.items.size() + (add ? 1 : 0));
      node.ItemsChangedFrom(pos);
      if (add) {
        std::string key = KeyOf(rng() % 50, fmt.keyLen, fmt.fill);
        node.items.insert(node.items.begin() + static_cast<std::ptrdiff_t>(pos),
                          Item{key, 1 + static_cast<uint32_t>(rng() % (step < 1500 ? 200 : 90000)), 0});
      } else {
        node.items.erase(node.items.begin() + static_cast<std::ptrdiff_t>(pos));
      }
      if (pos < node.items.size()) node.items[pos].dup = -1;
      if (pos + 1 < node.items.size()) node.items[pos + 1].dup = -1;
      Node fresh = node;
      fresh.ItemsChanged();
      const bool fits = EncodeNode(fresh, fmt, whole);
      ASSERT_EQ(EncodeNode(node, fmt, page), fits) << "step " << step;
      if (!fits) {
        node.items.resize(node.items.size() / 2);
        node.ItemsChanged();
        continue;
      }
      ASSERT_EQ(std::vector<uint8_t>(page, page + kPageSize),
                std::vector<uint8_t>(whole, whole + kPageSize))
          << "step " << step;
      node.KeepImage(page);
    }
  }
}

}  // namespace cdx_page_test
}  // namespace db::cdx

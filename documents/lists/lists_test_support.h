// Test helpers of the document lists: a working year with the document
// headers, and headers added in one line each.
#ifndef ZUBO_DOCUMENTS_LISTS_LISTS_TEST_SUPPORT_H_
#define ZUBO_DOCUMENTS_LISTS_LISTS_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "documents/form/form_state.h"
#include "documents/lists/movimenti.h"
#include "documents/store/movidoc.h"
#include "platform/rt/text.h"
#include "records/documents_test_support.h"

namespace documents::lists::testsupport {

struct Header {
  std::string causale;
  std::string nome;
  std::string numdoc;  // as typed; stored right-aligned
  std::string identiprot = {};
  std::string a = {};
  int day = 1;
};

// The form's parameters for what a list hands its form opener, as the
// program's wiring gives them.
inline form::FormParams FormParamsOf(const FormArgs& a) {
  return {.side = a.side,
          .kind = a.kind,
          .mode = a.mode,
          .opener = a.ownerName,
          .comprot = a.comprot,
          .evasioni = {},
          .righeEva = {},
          .recno = a.recno};
}

class ListsTest : public documents::testsupport::YearTest {
 protected:
  uint32_t AddHeader(MOVIDOC& t, const Header& h) {
    EXPECT_TRUE(t.Append());
    t.CAUSALE(h.causale);
    t.NOME(h.nome);
    t.NUMDOC(rt::PadL(h.numdoc, kDocNumberWidth));
    t.IDENTIPROT(h.identiprot);
    t.A(h.a);
    t.DATAPROT(rt::Date::FromYmd(2024, 1, h.day));
    t.NUMPROT(ProtocolKey(std::to_string(++protocol_)));
    EXPECT_TRUE(t.Commit());
    t.Unlock();
    return t.RecNo();
  }
  uint32_t AddHeader(const Header& h) {
    MOVIDOC t;
    return AddHeader(t, h);
  }

  // The NUMDOC values the table shows from top to bottom, trimmed.
  static std::vector<std::string> Numbers(MOVIDOC& t) {
    std::vector<std::string> out;
    for (t.GoTop(); !t.Eof(); t.Skip(1)) out.push_back(rt::AllTrim(t.NUMDOC()));
    return out;
  }

  int protocol_ = 0;
};

}  // namespace documents::lists::testsupport

#endif  // ZUBO_DOCUMENTS_LISTS_LISTS_TEST_SUPPORT_H_

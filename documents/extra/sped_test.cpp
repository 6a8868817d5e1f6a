/*
 * Checks the transport helpers against real tables in a year folder made for each test. Records
 * are written with WriteTransport and read back with FindTransport, while the count of live
 * records shows whether a write appended or changed one. The last test opens the table twice to
 * play a second user.
 */
#include "documents/extra/sped.h"

#include "records/documents_test_support.h"

namespace documents {
namespace {

// Ten blanks and two digits: the full 12 characters of a stored protocol.
constexpr char kSpedProt[] = "          12";

class SpedTest : public testsupport::YearTest {
 protected:
  void SetUp() override { MakeYear({"SPED", "LOCK"}); }
  // The details are filled even when `infot` is false, so a test can see that the write drops
  // them.
  static TransportData Full(bool infot) {
    TransportData d;
    d.destinat = "Magazzino Nord";
    d.indirizzo = "Via Roma 1";
    d.cap = "20100";
    d.citta = "Milano";
    d.prov = "MI";
    d.infot = infot;
    d.vettore = "Corriere Rossi";
    d.dataTra = rt::Date::FromYmd(2024, 3, 5);
    d.oraTra = "08:30";
    d.nColli = "3";
    d.aspetto = "Cartoni";
    d.peso = "42";
    return d;
  }
};

TEST_F(SpedTest, AppendsOnlyWhenTheCallerMay) {
  SPED t;
  EXPECT_EQ(WriteTransport(t, kSpedProt, Full(true), false), TransportWrite::kNotAllowed);
  EXPECT_EQ(t.CountLive(), 0u);
  EXPECT_FALSE(FindTransport(t, kSpedProt));
  ASSERT_EQ(WriteTransport(t, kSpedProt, Full(true), true), TransportWrite::kWritten);
  const auto d = FindTransport(t, kSpedProt);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->destinat, "Magazzino Nord");
  EXPECT_EQ(d->vettore, "Corriere Rossi");
  EXPECT_EQ(d->dataTra, rt::Date::FromYmd(2024, 3, 5));
  EXPECT_TRUE(d->infot);
  EXPECT_FALSE(t.FCOMP());
  // A later document's protocol never meets it; one record per document.
  EXPECT_FALSE(FindTransport(t, "         120"));
  // The second write finds the record and changes it, so the count stays at 1.
  ASSERT_EQ(WriteTransport(t, kSpedProt, Full(true), true), TransportWrite::kWritten);
  EXPECT_EQ(t.CountLive(), 1u);
}

TEST_F(SpedTest, ClearingTheTransportBlockEmptiesItsDetails) {
  SPED t;
  ASSERT_EQ(WriteTransport(t, kSpedProt, Full(true), true), TransportWrite::kWritten);
  TransportData cleared = Full(false);
  cleared.destinat = "IDEM";
  // Succeeds without leave to append, because the record already exists.
  ASSERT_EQ(WriteTransport(t, kSpedProt, cleared, false), TransportWrite::kWritten);
  const auto d = FindTransport(t, kSpedProt);
  ASSERT_TRUE(d);
  EXPECT_TRUE(d->Idem());
  EXPECT_FALSE(d->infot);
  EXPECT_EQ(d->indirizzo, "Via Roma 1");  // stored in both cases
  EXPECT_EQ(d->vettore, "");
  EXPECT_TRUE(d->dataTra.IsEmpty());
  // The joined text is empty only if all four details are.
  EXPECT_EQ(d->oraTra + d->nColli + d->aspetto + d->peso, "");
}

TEST_F(SpedTest, ARecordHeldElsewhereIsNotChanged) {
  SPED t;
  ASSERT_EQ(WriteTransport(t, kSpedProt, Full(true), true), TransportWrite::kWritten);
  SPED other;
  ASSERT_TRUE(SeekTransport(other, kSpedProt));
  // The lock belongs to the second table object, so the write through `t` is refused and the
  // stored carrier must survive.
  ASSERT_TRUE(other.RLock());
  EXPECT_EQ(WriteTransport(t, kSpedProt, Full(false), true), TransportWrite::kLocked);
  other.Unlock();
  EXPECT_EQ(FindTransport(t, kSpedProt)->vettore, "Corriere Rossi");
  EXPECT_EQ(t.CountLive(), 1u);
}

}  // namespace
}  // namespace documents

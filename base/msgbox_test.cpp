/*
 * Runs the box functions against a recording sink and compares the kind, caption and text of every
 * box, in call order.
 */
#include "base/msgbox.h"

#include <gtest/gtest.h>

#include "platform/rt/messages.h"

namespace msgbox_test {

using Entry = rt::RecordingSink::Entry;
using Event = rt::RecordingSink::Event;

TEST(MsgboxTest, BoxesAndCaptions) {
  rt::RecordingSink sink;
  rt::ScopedMessageSink scoped(sink);
  shell::ERROR("Errore\rseconda riga");
  shell::ERROR("x", "Titolo");
  shell::WARNING("Attenzione");
  shell::IMSG("Fatto");
  // The answer must be queued before the question is asked.
  sink.AnswerNext(true);
  EXPECT_TRUE(shell::CONFERMA("Confermi ?"));
  sink.AnswerNext(false);
  EXPECT_FALSE(shell::CONFERMA("Confermi ?"));
  // Cancel is neither Yes nor No, and must still count as no consent.
  sink.AnswerNext(rt::Answer::Cancel);
  EXPECT_FALSE(shell::CONFERMA("Confermi ?"));
  const std::vector<Entry> want = {
      {Event::Error, "ATTENZIONE", "Errore\rseconda riga"},
      {Event::Error, "Titolo", "x"},
      {Event::Warning, "ATTENZIONE", "Attenzione"},
      {Event::Information, "Informazione", "Fatto"},
      {Event::Question, "ATTENZIONE", "Confermi ?"},
      {Event::Question, "ATTENZIONE", "Confermi ?"},
      {Event::Question, "ATTENZIONE", "Confermi ?"},
  };
  EXPECT_EQ(sink.Entries(), want);
}

TEST(MsgboxTest, ConfermaDefaultsToYes) {
  // No answer is queued here, so the sink falls back on the question's default button.
  rt::RecordingSink sink(rt::RecordingSink::Unscripted::UseDefault);
  rt::ScopedMessageSink scoped(sink);
  EXPECT_TRUE(shell::CONFERMA("?"));
}

}  // namespace msgbox_test

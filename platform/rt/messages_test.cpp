#include "platform/rt/messages.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace rt {
namespace {

using ::testing::ElementsAre;
using Event = RecordingSink::Event;

TEST(RecordingSinkTest, RecordsEveryBoxInOrder) {
  RecordingSink sink;
  sink.AnswerNext(true);
  sink.ChooseNext("/data/in.csv");
  ScopedMessageSink guard(sink);

  Messages().Show(MessageKind::Error, "ATTENZIONE", "Il file sembra corrotto !\rAVVIARE LA MANUTENZIONE.");
  Messages().Show(MessageKind::Warning, "ATTENZIONE", "w");
  Messages().Show(MessageKind::Information, "PDF Test", "i");
  EXPECT_TRUE(Messages().Ask("ATTENZIONE", "confermi?", false));
  EXPECT_EQ(Messages().ChooseOpenFile("Apri", "/data/", "*.csv"), "/data/in.csv");
  EXPECT_TRUE(Messages().OpenInViewer("/tmp/a.pdf"));

  EXPECT_THAT(sink.Entries(),
              ElementsAre(RecordingSink::Entry{Event::Error, "ATTENZIONE",
                                               "Il file sembra corrotto !\rAVVIARE LA MANUTENZIONE."},
                          RecordingSink::Entry{Event::Warning, "ATTENZIONE", "w"},
                          RecordingSink::Entry{Event::Information, "PDF Test", "i"},
                          RecordingSink::Entry{Event::Question, "ATTENZIONE", "confermi?"},
                          RecordingSink::Entry{Event::OpenFile, "Apri", "/data/"},
                          RecordingSink::Entry{Event::Viewer, "", "/tmp/a.pdf"}));
  EXPECT_THAT(sink.Texts(Event::Warning), ElementsAre("w"));
  sink.Clear();
  EXPECT_TRUE(sink.Entries().empty());
}

TEST(RecordingSinkTest, AnswersQuestionsAndChoosersFromScriptsInOrder) {
  RecordingSink sink;
  sink.AnswerNext(false);
  sink.AnswerNext(Answer::Cancel);
  sink.AnswerNext(Answer::No);
  sink.AnswerNext(Answer::Cancel);  // a Cancel given to a yes/no question means No
  sink.ChooseNext(std::nullopt);    // the user cancels the first chooser
  sink.ChooseNext("/out/x.pdf");
  sink.ChooseNext("HP");

  EXPECT_FALSE(sink.Ask("t", "q1", true));
  EXPECT_EQ(sink.AskYesNoCancel("t", "q2"), Answer::Cancel);
  EXPECT_EQ(sink.AskYesNoCancel("t", "q3"), Answer::No);
  EXPECT_FALSE(sink.Ask("t", "q4", true));
  EXPECT_EQ(sink.ChooseOpenFile("t", "/in/", "*.*"), std::nullopt);
  EXPECT_EQ(sink.ChooseSaveFile("t", "/out/", "x.pdf", "*.pdf"), "/out/x.pdf");
  EXPECT_EQ(sink.ChoosePrinter("t", {"HP", "Lexmark"}, "Lexmark"), "HP");
  EXPECT_EQ(sink.PendingAnswers(), 0u);
  EXPECT_EQ(sink.PendingChoices(), 0u);
  EXPECT_EQ(sink.UnscriptedCount(), 0);
  EXPECT_THAT(sink.Texts(Event::Question), ElementsAre("q1", "q4"));
  EXPECT_THAT(sink.Texts(Event::YesNoCancel), ElementsAre("q2", "q3"));
}

TEST(RecordingSinkTest, LenientSinkAnswersDefaultsAndCountsUnscriptedCalls) {
  RecordingSink sink(RecordingSink::Unscripted::UseDefault);
  EXPECT_TRUE(sink.Ask("t", "a", true));
  EXPECT_FALSE(sink.Ask("t", "b", false));
  EXPECT_EQ(sink.AskYesNoCancel("t", "c"), Answer::Yes);
  EXPECT_EQ(sink.ChooseOpenFile("t", "/", ""), std::nullopt);
  EXPECT_EQ(sink.UnscriptedCount(), 4);
  EXPECT_EQ(sink.Entries().size(), 4u);
  sink.SetViewerResult(false);
  EXPECT_FALSE(sink.OpenInViewer("/x"));
}

TEST(RecordingSinkDeathTest, UnscriptedQuestionStopsTheTestLoudly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        RecordingSink sink;
        sink.Ask("ATTENZIONE", "Vuoi uscire?", true);
      },
      "no scripted answer.*Vuoi uscire\\?");
  EXPECT_DEATH(
      {
        RecordingSink sink;
        sink.ChooseOpenFile("Apri", "/data/", "*.csv");
      },
      "no scripted answer");
}

TEST(MessageSinkTest, GuardsNestAndRestoreThePreviousSink) {
  MessageSink& fallback = Messages();
  RecordingSink outer;
  RecordingSink inner;
  {
    ScopedMessageSink g1(outer);
    EXPECT_EQ(&Messages(), &outer);
    {
      ScopedMessageSink g2(inner);
      Messages().Show(MessageKind::Warning, "t", "to inner");
    }
    EXPECT_EQ(&Messages(), &outer);
    Messages().Show(MessageKind::Warning, "t", "to outer");
  }
  EXPECT_EQ(&Messages(), &fallback);
  EXPECT_THAT(inner.Texts(Event::Warning), ElementsAre("to inner"));
  EXPECT_THAT(outer.Texts(Event::Warning), ElementsAre("to outer"));

  EXPECT_EQ(SetMessageSink(&outer), nullptr);
  EXPECT_EQ(SetMessageSink(nullptr), &outer);
  EXPECT_EQ(&Messages(), &fallback);
}

TEST(MessageSinkTest, DefaultSinkWritesToStderrAndNeverBlocks) {
  ::testing::internal::CaptureStderr();
  MessageSink& sink = Messages();
  sink.Show(MessageKind::Error, "ATTENZIONE", "riga 1\r\nriga 2\rriga 3");
  EXPECT_FALSE(sink.Ask("ATTENZIONE", "q", false));
  EXPECT_TRUE(sink.Ask("ATTENZIONE", "q", true));
  EXPECT_EQ(sink.AskYesNoCancel("ATTENZIONE", "q"), Answer::Yes);
  EXPECT_EQ(sink.ChooseOpenFile("Apri", "/", "*.*"), std::nullopt);
  EXPECT_EQ(sink.ChooseSaveFile("Salva", "/", "a.csv", "*.csv"), std::nullopt);
  EXPECT_EQ(sink.ChoosePrinter("Stampante", {"HP"}, "HP"), std::nullopt);
  EXPECT_FALSE(sink.OpenInViewer("/tmp/a.pdf"));
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(err, ::testing::HasSubstr("[error] ATTENZIONE: riga 1 / riga 2 / riga 3\n"));
  EXPECT_THAT(err, ::testing::HasSubstr("/tmp/a.pdf"));
}

}  // namespace
}  // namespace rt

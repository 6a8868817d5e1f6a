#include "platform/rt/messages.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace rt {

namespace messages_detail {

std::atomic<MessageSink*> g_installed{nullptr};

// The box on one line: "\r\n", "\r" and "\n" become " / ".
std::string OneLine(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += " / ";
    } else {
      out += c;
    }
  }
  return out;
}

void Print(std::string_view tag, std::string_view title, std::string_view text, std::string_view tail = {}) {
  const std::string line = "[" + std::string(tag) + "] " + std::string(title) + ": " + OneLine(text) +
                           std::string(tail) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

const char* KindTag(MessageKind kind) {
  switch (kind) {
    case MessageKind::Error: return "error";
    case MessageKind::Warning: return "warning";
    case MessageKind::Information: return "information";
  }
  return "message";
}

RecordingSink::Event EventOf(MessageKind kind) {
  switch (kind) {
    case MessageKind::Error: return RecordingSink::Event::Error;
    case MessageKind::Warning: return RecordingSink::Event::Warning;
    case MessageKind::Information: return RecordingSink::Event::Information;
  }
  return RecordingSink::Event::Information;
}

}  // namespace messages_detail

MessageSink& Messages() {
  static StderrSink fallback;
  MessageSink* const installed = messages_detail::g_installed.load();
  return installed != nullptr ? *installed : fallback;
}

MessageSink* SetMessageSink(MessageSink* sink) { return messages_detail::g_installed.exchange(sink); }

BoxButton MessageSink::TextBox(const BoxRequest& box) {
  switch (box.buttons) {
    case BoxButtons::YesNo:
      return Ask(box.title, box.text, box.defaultButton == BoxButton::Yes) ? BoxButton::Yes : BoxButton::No;
    case BoxButtons::YesNoCancel:
      switch (AskYesNoCancel(box.title, box.text)) {
        case Answer::Yes: return BoxButton::Yes;
        case Answer::No: return BoxButton::No;
        case Answer::Cancel: break;
      }
      return BoxButton::Cancel;
    case BoxButtons::Ok:
      break;
  }
  const MessageKind kind = box.icon == BoxIcon::Stop          ? MessageKind::Error
                           : box.icon == BoxIcon::Exclamation ? MessageKind::Warning
                                                              : MessageKind::Information;
  Show(kind, box.title, box.text);
  return BoxButton::Ok;
}

// ---- StderrSink ----

void StderrSink::Show(MessageKind kind, std::string_view title, std::string_view text) {
  messages_detail::Print(messages_detail::KindTag(kind), title, text);
}

bool StderrSink::Ask(std::string_view title, std::string_view text, bool defaultYes) {
  messages_detail::Print("question", title, text, defaultYes ? " -> yes" : " -> no");
  return defaultYes;
}

Answer StderrSink::AskYesNoCancel(std::string_view title, std::string_view text) {
  messages_detail::Print("question", title, text, " -> yes");
  return Answer::Yes;
}

std::optional<std::string> StderrSink::ChooseOpenFile(std::string_view title, std::string_view folder,
                                                      std::string_view pattern) {
  messages_detail::Print("open file", title, std::string(folder) + std::string(pattern), " -> cancelled");
  return std::nullopt;
}

std::optional<std::string> StderrSink::ChooseSaveFile(std::string_view title, std::string_view folder,
                                                      std::string_view suggestedName, std::string_view) {
  messages_detail::Print("save file", title, std::string(folder) + std::string(suggestedName), " -> cancelled");
  return std::nullopt;
}

std::optional<std::string> StderrSink::ChoosePrinter(std::string_view title, const std::vector<std::string>&,
                                                     std::string_view current) {
  messages_detail::Print("printer", title, current, " -> cancelled");
  return std::nullopt;
}

bool StderrSink::OpenInViewer(std::string_view path) {
  messages_detail::Print("viewer", "", path, " -> not opened");
  return false;
}

// ---- RecordingSink ----

std::vector<std::string> RecordingSink::Texts(Event event) const {
  std::vector<std::string> out;
  for (const Entry& e : entries_) {
    if (e.event == event) out.push_back(e.text);
  }
  return out;
}

void RecordingSink::ReportUnscripted(const Entry& asked) {
  ++unscripted_;
  if (policy_ == Unscripted::UseDefault) return;
  messages_detail::Print("RecordingSink: no scripted answer for", asked.title, asked.text);
  std::fflush(stderr);
  std::abort();
}

std::optional<Answer> RecordingSink::NextAnswer(const Entry& asked) {
  entries_.push_back(asked);
  if (answers_.empty()) {
    ReportUnscripted(asked);
    return std::nullopt;
  }
  const Answer a = answers_.front();
  answers_.pop_front();
  return a;
}

std::optional<std::string> RecordingSink::NextChoice(const Entry& asked) {
  entries_.push_back(asked);
  if (choices_.empty()) {
    ReportUnscripted(asked);
    return std::nullopt;
  }
  std::optional<std::string> choice = std::move(choices_.front());
  choices_.pop_front();
  return choice;
}

void RecordingSink::Show(MessageKind kind, std::string_view title, std::string_view text) {
  entries_.push_back({messages_detail::EventOf(kind), std::string(title), std::string(text)});
}

bool RecordingSink::Ask(std::string_view title, std::string_view text, bool defaultYes) {
  const std::optional<Answer> a = NextAnswer({Event::Question, std::string(title), std::string(text)});
  return a ? *a == Answer::Yes : defaultYes;
}

Answer RecordingSink::AskYesNoCancel(std::string_view title, std::string_view text) {
  return NextAnswer({Event::YesNoCancel, std::string(title), std::string(text)}).value_or(Answer::Yes);
}

std::optional<std::string> RecordingSink::ChooseOpenFile(std::string_view title, std::string_view folder,
                                                         std::string_view) {
  return NextChoice({Event::OpenFile, std::string(title), std::string(folder)});
}

std::optional<std::string> RecordingSink::ChooseSaveFile(std::string_view title, std::string_view folder,
                                                         std::string_view, std::string_view) {
  return NextChoice({Event::SaveFile, std::string(title), std::string(folder)});
}

std::optional<std::string> RecordingSink::ChoosePrinter(std::string_view title, const std::vector<std::string>&,
                                                        std::string_view current) {
  return NextChoice({Event::Printer, std::string(title), std::string(current)});
}

bool RecordingSink::OpenInViewer(std::string_view path) {
  entries_.push_back({Event::Viewer, "", std::string(path)});
  return viewerResult_;
}

}  // namespace rt

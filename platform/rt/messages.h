// The one way through which the program's modal boxes, questions, file and
// printer choosers and "open in viewer" requests reach the user.
//
// Business logic never shows a window itself: it calls Messages(), which
// returns the sink installed for the process. The program installs a sink
// that shows real dialogs; tests install a RecordingSink that records every
// box and answers questions from a script. Without an installed sink a
// non-interactive default sink writes to stderr and answers every question
// with its default, every chooser with "cancelled", and opens nothing.
//
// Sinks are used from the user-interface thread only; installing one is safe
// from any thread.
#ifndef ZUBO_PLATFORM_RT_MESSAGES_H_
#define ZUBO_PLATFORM_RT_MESSAGES_H_

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rt {

// The icon and tone of a box with a single OK button.
enum class MessageKind { Error, Warning, Information };

// Answer of a question with Yes, No and Cancel.
enum class Answer { Yes, No, Cancel };

// A box whose icon and buttons the caller chooses, as a program that names
// the window system's own message-box styles asks for it.
enum class BoxIcon { Question, Exclamation, Information, Stop };
enum class BoxButtons { Ok, YesNo, YesNoCancel };
// The button pressed, numbered as the window system of the stored data's
// programs numbers them.
enum class BoxButton { Ok = 1, Cancel = 2, Yes = 6, No = 7 };

struct BoxRequest {
  std::string_view title;
  std::string_view text;
  BoxIcon icon = BoxIcon::Information;
  BoxButtons buttons = BoxButtons::Ok;
  // One of `buttons`; Enter presses it.
  BoxButton defaultButton = BoxButton::Ok;
  // True: the box belongs to no window, whatever window is active.
  bool ownerless = false;
};

// Texts may hold "\r" (alone or followed by "\n") as line breaks; a sink
// shows each as a new line.
class MessageSink {
 public:
  virtual ~MessageSink() = default;

  // A modal box as `box` asks. A sink without boxes of its own shows it as
  // its closest call: Show for an OK box (the stop sign as an error, the
  // exclamation mark as a warning, any other icon as information), Ask for
  // Yes/No, AskYesNoCancel for Yes/No/Cancel.
  virtual BoxButton TextBox(const BoxRequest& box);

  // A modal box with one OK button; returns when the user has closed it.
  virtual void Show(MessageKind kind, std::string_view title, std::string_view text) = 0;

  // A Yes/No question; true for Yes. `defaultYes` picks the button that
  // Enter presses (and the answer of a sink that cannot ask).
  virtual bool Ask(std::string_view title, std::string_view text, bool defaultYes) = 0;

  // A Yes/No/Cancel question, Yes being the default button.
  virtual Answer AskYesNoCancel(std::string_view title, std::string_view text) = 0;

  // A file chooser starting in `folder` and listing names that match
  // `pattern` ("*.csv"; "*.*" or "" for every file). The chosen full path, or
  // nullopt when the user cancelled.
  virtual std::optional<std::string> ChooseOpenFile(std::string_view title, std::string_view folder,
                                                    std::string_view pattern) = 0;
  // As ChooseOpenFile, for a file to write; `suggestedName` fills the name box.
  virtual std::optional<std::string> ChooseSaveFile(std::string_view title, std::string_view folder,
                                                    std::string_view suggestedName,
                                                    std::string_view pattern) = 0;

  // Pick one of `printers`, `current` preselected. nullopt when cancelled.
  virtual std::optional<std::string> ChoosePrinter(std::string_view title,
                                                   const std::vector<std::string>& printers,
                                                   std::string_view current) = 0;

  // Open a file with the desktop's viewer for its type; false when that
  // could not be started.
  virtual bool OpenInViewer(std::string_view path) = 0;
};

// The sink in use: the installed one, else the stderr default.
MessageSink& Messages();

// Installs `sink` for the whole process (nullptr goes back to the default)
// and returns the sink installed before (nullptr when it was the default).
// The caller keeps ownership and must keep the sink alive while installed.
MessageSink* SetMessageSink(MessageSink* sink);

// Installs a sink for its own lifetime and puts the previous one back.
// Guards nest; they must be destroyed in reverse order of creation.
class ScopedMessageSink {
 public:
  explicit ScopedMessageSink(MessageSink& sink) : previous_(SetMessageSink(&sink)) {}
  ~ScopedMessageSink() { SetMessageSink(previous_); }
  ScopedMessageSink(const ScopedMessageSink&) = delete;
  ScopedMessageSink& operator=(const ScopedMessageSink&) = delete;

 private:
  MessageSink* previous_;
};

// A sink that passes every call on to `next`: a sink that changes one kind
// of call (boxes kept for later, boxes looked at as they come) derives from
// it and overrides that call alone.
class ForwardingSink : public MessageSink {
 public:
  explicit ForwardingSink(MessageSink& next) : next_(next) {}
  void Show(MessageKind kind, std::string_view title, std::string_view text) override {
    next_.Show(kind, title, text);
  }
  bool Ask(std::string_view title, std::string_view text, bool defaultYes) override {
    return next_.Ask(title, text, defaultYes);
  }
  Answer AskYesNoCancel(std::string_view title, std::string_view text) override {
    return next_.AskYesNoCancel(title, text);
  }
  std::optional<std::string> ChooseOpenFile(std::string_view title, std::string_view folder,
                                            std::string_view pattern) override {
    return next_.ChooseOpenFile(title, folder, pattern);
  }
  std::optional<std::string> ChooseSaveFile(std::string_view title, std::string_view folder,
                                            std::string_view suggestedName, std::string_view pattern) override {
    return next_.ChooseSaveFile(title, folder, suggestedName, pattern);
  }
  std::optional<std::string> ChoosePrinter(std::string_view title, const std::vector<std::string>& printers,
                                           std::string_view current) override {
    return next_.ChoosePrinter(title, printers, current);
  }
  bool OpenInViewer(std::string_view path) override { return next_.OpenInViewer(path); }
  BoxButton TextBox(const BoxRequest& box) override { return next_.TextBox(box); }

 protected:
  MessageSink& Next() const { return next_; }

 private:
  MessageSink& next_;
};

// The non-interactive sink: one line per box on stderr.
class StderrSink final : public MessageSink {
 public:
  void Show(MessageKind kind, std::string_view title, std::string_view text) override;
  bool Ask(std::string_view title, std::string_view text, bool defaultYes) override;
  Answer AskYesNoCancel(std::string_view title, std::string_view text) override;
  std::optional<std::string> ChooseOpenFile(std::string_view title, std::string_view folder,
                                            std::string_view pattern) override;
  std::optional<std::string> ChooseSaveFile(std::string_view title, std::string_view folder,
                                            std::string_view suggestedName,
                                            std::string_view pattern) override;
  std::optional<std::string> ChoosePrinter(std::string_view title,
                                           const std::vector<std::string>& printers,
                                           std::string_view current) override;
  bool OpenInViewer(std::string_view path) override;
};

// A sink for tests: records every call in order and answers from scripts.
//
// Questions (Ask, AskYesNoCancel) take the next scripted Answer; choosers
// (files and printers) take the next scripted choice, nullopt standing for
// "cancelled". A question or chooser with an empty script is a fault of the
// test: under the default policy the sink prints what was asked to stderr and
// aborts the process, so the test cannot pass by accident. A sink built with
// Unscripted::UseDefault instead answers as StderrSink does (the default
// button, "cancelled") and counts the call in UnscriptedCount().
// Ask treats a scripted Cancel as No. OpenInViewer succeeds unless told not to.
class RecordingSink final : public MessageSink {
 public:
  enum class Unscripted { Abort, UseDefault };

  enum class Event { Error, Warning, Information, Question, YesNoCancel, OpenFile, SaveFile, Printer, Viewer };
  struct Entry {
    Event event;
    std::string title;
    std::string text;  // the message; the folder of a file chooser; the path given to the viewer
    friend bool operator==(const Entry&, const Entry&) = default;
  };

  explicit RecordingSink(Unscripted policy = Unscripted::Abort) : policy_(policy) {}

  // Scripts, consumed first in, first out.
  void AnswerNext(Answer a) { answers_.push_back(a); }
  void AnswerNext(bool yes) { answers_.push_back(yes ? Answer::Yes : Answer::No); }
  void ChooseNext(std::optional<std::string> choice) { choices_.push_back(std::move(choice)); }
  void SetViewerResult(bool ok) { viewerResult_ = ok; }

  const std::vector<Entry>& Entries() const { return entries_; }
  // The texts of the entries of one event type, in order.
  std::vector<std::string> Texts(Event event) const;
  void Clear() { entries_.clear(); }
  // Scripted answers and choices not used yet.
  size_t PendingAnswers() const { return answers_.size(); }
  size_t PendingChoices() const { return choices_.size(); }
  int UnscriptedCount() const { return unscripted_; }

  void Show(MessageKind kind, std::string_view title, std::string_view text) override;
  bool Ask(std::string_view title, std::string_view text, bool defaultYes) override;
  Answer AskYesNoCancel(std::string_view title, std::string_view text) override;
  std::optional<std::string> ChooseOpenFile(std::string_view title, std::string_view folder,
                                            std::string_view pattern) override;
  std::optional<std::string> ChooseSaveFile(std::string_view title, std::string_view folder,
                                            std::string_view suggestedName,
                                            std::string_view pattern) override;
  std::optional<std::string> ChoosePrinter(std::string_view title,
                                           const std::vector<std::string>& printers,
                                           std::string_view current) override;
  bool OpenInViewer(std::string_view path) override;

 private:
  std::optional<Answer> NextAnswer(const Entry& asked);
  // The next scripted choice; nullopt for "cancelled" (and when unscripted).
  std::optional<std::string> NextChoice(const Entry& asked);
  void ReportUnscripted(const Entry& asked);

  Unscripted policy_;
  std::vector<Entry> entries_;
  std::deque<Answer> answers_;
  std::deque<std::optional<std::string>> choices_;
  bool viewerResult_ = true;
  int unscripted_ = 0;
};

}  // namespace rt

#endif  // ZUBO_PLATFORM_RT_MESSAGES_H_

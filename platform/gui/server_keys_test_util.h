// Test helper: keys pressed on the X server's keyboard, and the pointer moved
// and clicked, through its test extension (XTest, opened at run time), as a
// clerk presses them. Keys reach the window the window manager gave the
// focus, clicks the window under the pointer, and the window manager sees
// them as the user's; nothing is posted to a widget.
#ifndef ZUBO_PLATFORM_GUI_SERVER_KEYS_TEST_UTIL_H_
#define ZUBO_PLATFORM_GUI_SERVER_KEYS_TEST_UTIL_H_

#include <dlfcn.h>
#include <signal.h>
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <initializer_list>
#include <iterator>
#include <thread>
#include <utility>
#include <vector>

namespace gui::guitest {

// X keysyms of the keys the tests type.
namespace keysym {
constexpr unsigned long kAltL = 0xffe9, kEscape = 0xff1b, kReturn = 0xff0d, kTab = 0xff09, kUp = 0xff52,
                        kDown = 0xff54, kF2 = 0xffbf, kF3 = 0xffc0, kF4 = 0xffc1, kF5 = 0xffc2, kF6 = 0xffc3,
                        kF10 = 0xffc7, kComma = 0x002c, kSlash = 0x002f;
// A digit or a lower-case letter: its keysym is its character.
constexpr unsigned long Of(char c) { return static_cast<unsigned char>(c); }
}  // namespace keysym

class ServerKeys {
 public:
  ServerKeys() {
    x11_ = dlopen("libX11.so.6", RTLD_NOW);
    xtst_ = dlopen("libXtst.so.6", RTLD_NOW);
    if (x11_ == nullptr || xtst_ == nullptr) return;
    open_ = reinterpret_cast<void* (*)(const char*)>(dlsym(x11_, "XOpenDisplay"));
    close_ = reinterpret_cast<int (*)(void*)>(dlsym(x11_, "XCloseDisplay"));
    code_ = reinterpret_cast<unsigned char (*)(void*, unsigned long)>(dlsym(x11_, "XKeysymToKeycode"));
    sync_ = reinterpret_cast<int (*)(void*, int)>(dlsym(x11_, "XSync"));
    fake_ = reinterpret_cast<int (*)(void*, unsigned, int, unsigned long)>(dlsym(xtst_, "XTestFakeKeyEvent"));
    button_ = reinterpret_cast<int (*)(void*, unsigned, int, unsigned long)>(dlsym(xtst_, "XTestFakeButtonEvent"));
    motion_ = reinterpret_cast<int (*)(void*, int, int, int, unsigned long)>(dlsym(xtst_, "XTestFakeMotionEvent"));
    atom_ = reinterpret_cast<unsigned long (*)(void*, const char*, int)>(dlsym(x11_, "XInternAtom"));
    root_ = reinterpret_cast<unsigned long (*)(void*)>(dlsym(x11_, "XDefaultRootWindow"));
    property_ = reinterpret_cast<PropertyFn>(dlsym(x11_, "XGetWindowProperty"));
    free_ = reinterpret_cast<int (*)(void*)>(dlsym(x11_, "XFree"));
    if (open_ != nullptr && close_ != nullptr && code_ != nullptr && sync_ != nullptr && fake_ != nullptr) {
      display_ = open_(nullptr);
    }
  }
  ~ServerKeys() {
    if (display_ != nullptr) close_(display_);
    if (xtst_ != nullptr) dlclose(xtst_);
    if (x11_ != nullptr) dlclose(x11_);
  }
  ServerKeys(const ServerKeys&) = delete;
  ServerKeys& operator=(const ServerKeys&) = delete;

  bool Ready() const { return display_ != nullptr; }
  // Presses the keys (X keysyms) in order, then lets them go in reverse.
  void Press(std::initializer_list<unsigned long> keysyms) { Press(std::vector<unsigned long>(keysyms)); }
  void Press(const std::vector<unsigned long>& keysyms) {
    for (unsigned long k : keysyms) fake_(display_, code_(display_, k), 1, 0);
    for (auto k = keysyms.rbegin(); k != keysyms.rend(); ++k) fake_(display_, code_(display_, *k), 0, 0);
    sync_(display_, 0);
  }
  // Moves the pointer to (x, y) of the screen and double-clicks the left
  // button there, `gapMs` between the clicks; false without the pointer's
  // functions.
  bool DoubleClickAt(int x, int y, int gapMs = 80) {
    if (button_ == nullptr || motion_ == nullptr) return false;
    motion_(display_, -1, x, y, 0);
    sync_(display_, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (int click = 0; click < 2; ++click) {
      if (click == 1) std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
      button_(display_, 1, 1, 0);
      sync_(display_, 0);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      button_(display_, 1, 0, 0);
      sync_(display_, 0);
    }
    return true;
  }
  // The windows the window manager shows, bottom first (its stacking list);
  // empty when it names none.
  std::vector<unsigned long> Stacking() {
    std::vector<unsigned long> out;
    if (atom_ == nullptr || root_ == nullptr || property_ == nullptr || free_ == nullptr) return out;
    unsigned long type = 0, items = 0, after = 0;
    int format = 0;
    unsigned char* data = nullptr;
    constexpr unsigned long kWindowType = 33;  // XA_WINDOW
    if (property_(display_, root_(display_), atom_(display_, "_NET_CLIENT_LIST_STACKING", 0), 0, 1024, 0,
                  kWindowType, &type, &format, &items, &after, &data) == 0 &&
        data != nullptr && format == 32) {
      const auto* windows = reinterpret_cast<const unsigned long*>(data);
      out.assign(windows, windows + items);
    }
    if (data != nullptr) free_(data);
    return out;
  }

 private:
  using PropertyFn = int (*)(void*, unsigned long, unsigned long, long, long, int, unsigned long, unsigned long*,
                             int*, unsigned long*, unsigned long*, unsigned char**);
  void* x11_ = nullptr;
  void* xtst_ = nullptr;
  void* display_ = nullptr;
  void* (*open_)(const char*) = nullptr;
  int (*close_)(void*) = nullptr;
  unsigned char (*code_)(void*, unsigned long) = nullptr;
  int (*sync_)(void*, int) = nullptr;
  int (*fake_)(void*, unsigned, int, unsigned long) = nullptr;
  int (*button_)(void*, unsigned, int, unsigned long) = nullptr;
  int (*motion_)(void*, int, int, int, unsigned long) = nullptr;
  unsigned long (*atom_)(void*, const char*, int) = nullptr;
  unsigned long (*root_)(void*) = nullptr;
  PropertyFn property_ = nullptr;
  int (*free_)(void*) = nullptr;
};

// The window manager's process, which run_under_wm.sh names; 0 when unknown.
inline pid_t WindowManagerPid() {
  const char* pid = std::getenv("ZUBO_WM_PID");
  return pid == nullptr ? 0 : static_cast<pid_t>(std::atoi(pid));
}

// A clerk typing a run of keys on the server's keyboard from a thread of
// its own, a key every `everyMs` ms whatever the program is doing. Before
// the keys marked, the window manager is paused for `pauseMs`: the window
// the key before opens is then made active that much later, as on a busy
// desktop, while the typing goes on. The window manager always runs again
// at the end.
class ServerTypist {
 public:
  struct Key {
    // Keys pressed together (a modifier first).
    std::vector<unsigned long> chord;
    // The window manager is paused as this key is typed.
    bool pauseWm = false;
  };
  ServerTypist(std::vector<Key> run, int everyMs, int pauseMs)
      : run_(std::move(run)), everyMs_(everyMs), pauseMs_(pauseMs), wm_(WindowManagerPid()) {
    thread_ = std::thread([this] { Type(); });
  }
  ~ServerTypist() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (wm_ > 0) ::kill(wm_, SIGCONT);
  }
  ServerTypist(const ServerTypist&) = delete;
  ServerTypist& operator=(const ServerTypist&) = delete;
  // Every key typed and the window manager running again.
  bool Done() const { return done_; }

 private:
  using Clock = std::chrono::steady_clock;
  void Type() {
    ServerKeys keys;
    Clock::time_point resume{};
    bool paused = false;
    const auto resumeIfDue = [&] {
      if (paused && Clock::now() >= resume) {
        ::kill(wm_, SIGCONT);
        paused = false;
      }
    };
    for (const Key& k : run_) {
      if (stop_ || !keys.Ready()) break;
      if (k.pauseWm && wm_ > 0) {
        ::kill(wm_, SIGSTOP);
        paused = true;
        resume = Clock::now() + std::chrono::milliseconds(pauseMs_);
      }
      keys.Press(k.chord);
      const Clock::time_point next = Clock::now() + std::chrono::milliseconds(everyMs_);
      while (Clock::now() < next) {
        resumeIfDue();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    }
    while (paused && !stop_) {
      resumeIfDue();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (paused) ::kill(wm_, SIGCONT);
    done_ = true;
  }
  std::vector<Key> run_;
  int everyMs_;
  int pauseMs_;
  pid_t wm_;
  std::atomic<bool> stop_ = false;
  std::atomic<bool> done_ = false;
  std::thread thread_;
};

}  // namespace gui::guitest

#endif  // ZUBO_PLATFORM_GUI_SERVER_KEYS_TEST_UTIL_H_

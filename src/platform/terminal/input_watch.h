// Watches the terminal's input and the signal pipe on a thread of its own
// and tells the pump (InputMayWait) as soon as something can be read, so
// that a busy loop, which does not read the clock before every item, still
// reads a key at once. It only tells: the reading stays on the program's
// thread. After telling it waits for the program's next read, so input that
// lies unread costs it nothing, and while nothing comes it sleeps in poll.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

class InputWatch {
 public:
  // Where a test may hold either side, to put the two threads in an order
  // of its choosing: `afterPoll` runs on the watch thread once its poll has
  // returned, before it looks at anything else; `stopSent` runs in the
  // destructor once the stop is told, before the join.
  struct Seams {
    std::function<void()> afterPoll, stopSent;
  };

  InputWatch(int input, int signals, Seams seams = {});
  // Stops the thread and waits for it: it is woken at once.
  ~InputWatch();
  InputWatch(const InputWatch&) = delete;
  InputWatch& operator=(const InputWatch&) = delete;

  // The program has read what was there: watch again.
  void Read();

 private:
  void Run();

  int input_, signals_;
  Seams seams_;
  int stop_[2] = {-1, -1};
  std::atomic<std::uint64_t> reads_{0};
  std::atomic<bool> waiting_{false};
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

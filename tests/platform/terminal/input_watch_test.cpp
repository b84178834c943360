// The input watch's end: the stop is never lost, whatever the order of the
// watch thread and the destructor. The seams put the end in the narrowest
// place, after the thread's poll has seen input and before it waits for
// the program's read, and the end is waited for with a deadline that fails
// by name instead of hanging the test program.
#include "platform/terminal/input_watch.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <utility>
#include <thread>

#include "platform/machine/pump.h"

namespace {

TEST(InputWatchTest, AnEndThatComesBetweenThePollAndTheWaitIsSeen) {
  int input[2], signals[2];
  ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(signals, O_CLOEXEC), 0);
  std::promise<void> polled, stopSent;
  std::shared_future<void> stopSentSeen = stopSent.get_future().share();
  bool firstPoll = true;
  InputWatch::Seams seams;
  // The thread's first poll, woken by input, is held until the stop has
  // been told; a later poll (woken by the stop itself) goes on at once.
  seams.afterPoll = [&] {
    if (!std::exchange(firstPoll, false)) return;
    polled.set_value();
    stopSentSeen.wait();
  };
  seams.stopSent = [&] { stopSent.set_value(); };
  InputWatch* watch = new InputWatch(input[0], signals[0], seams);
  ASSERT_EQ(write(input[1], "k", 1), 1);
  // The destructor runs only once the thread stands between poll and wait.
  polled.get_future().wait();
  std::promise<void> ended;
  std::future<void> endedSeen = ended.get_future();
  std::thread ender([&] {
    delete watch;
    ended.set_value();
  });
  const bool joined = endedSeen.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  EXPECT_TRUE(joined) << "~InputWatch still waits for its thread after 10 s: the thread missed the stop";
  if (!joined) {
    // The destructor is still in its join: a read of the program's frees
    // the stuck thread, so that the test program goes on to report instead
    // of hanging.
    watch->Read();
  }
  ender.join();
  pump_internal::gInputMayWait.store(false);
  for (int fd : {input[0], input[1], signals[0], signals[1]}) close(fd);
}

}  // namespace

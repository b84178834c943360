#include "platform/terminal/input_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/machine/pump.h"

InputWatch::InputWatch(int input, int signals, Seams seams)
    : input_(input), signals_(signals), seams_(std::move(seams)) {
  if (pipe2(stop_, O_CLOEXEC) != 0) {
    stop_[0] = stop_[1] = -1;
    return;  // no watch: the pump's own interval still reads the input
  }
  // The process's signals keep being handled on its first thread.
  sigset_t all, saved;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &saved);
  thread_ = std::thread([this] { Run(); });
  pthread_sigmask(SIG_SETMASK, &saved, nullptr);
}

InputWatch::~InputWatch() {
  if (thread_.joinable()) {
    stopping_.store(true);
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = write(stop_[1], &byte, 1);
    reads_.fetch_add(1);
    reads_.notify_all();
    if (seams_.stopSent) seams_.stopSent();
    thread_.join();
  }
  if (stop_[0] >= 0) close(stop_[0]);
  if (stop_[1] >= 0) close(stop_[1]);
}

void InputWatch::Read() {
  reads_.fetch_add(1, std::memory_order_acq_rel);
  if (waiting_.load(std::memory_order_acquire)) reads_.notify_one();
}

void InputWatch::Run() {
  while (!stopping_.load()) {
    pollfd fds[3] = {{input_, POLLIN, 0}, {signals_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
    if (poll(fds, 3, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (seams_.afterPoll) seams_.afterPoll();
    if (fds[2].revents != 0) return;
    // Taken before telling: a read that comes between the two is not missed.
    const std::uint64_t seen = reads_.load(std::memory_order_acquire);
    // The stop is told before the count that wakes the wait is raised: a
    // count taken after that raise sees the stop here, and one taken before
    // it ends the wait when the raise comes. Either way the stop is seen.
    if (stopping_.load(std::memory_order_acquire)) return;
    InputMayWait();
    waiting_.store(true, std::memory_order_release);
    reads_.wait(seen, std::memory_order_acquire);
    waiting_.store(false, std::memory_order_release);
  }
}

// One zlib stream made of blocks deflated side by side: the input is cut
// into blocks of a fixed size, each deflated on a small pool of threads
// with the 32 KB before it as its dictionary, so a match may still reach
// back across the cut. The blocks are written in order, each ended on a
// byte boundary (a sync flush), the last one finished, and the stream's
// check value is put together from the blocks' own. The cuts depend only on
// the count of bytes, so the stream is the same whatever the threads and
// their timing.
#pragma once

#include <zlib.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Deflate's level and its search (deflateTune), as a stream uses them.
struct DeflateSearch {
  int level, goodLength, maxLazy, niceLength, maxChain;
};

class BlockDeflater {
 public:
  // Takes compressed bytes in order; gives the errno of a failed write, or 0.
  using Sink = std::function<int(const std::uint8_t*, std::size_t)>;

  static constexpr std::size_t kBlockBytes = 1 << 20;
  static constexpr std::size_t kWindowBytes = 32 * 1024;

  // With one thread or fewer every block is deflated by the caller.
  BlockDeflater(int threads, const DeflateSearch& search, Sink sink);
  ~BlockDeflater();
  BlockDeflater(const BlockDeflater&) = delete;
  BlockDeflater& operator=(const BlockDeflater&) = delete;

  // Appends input; gives the errno of a failed write, or 0.
  int Add(const std::uint8_t* data, std::size_t size);
  // Deflates what is left, writes every block and the stream's trailer.
  int Finish();

 private:
  struct Job;
  class Stream;

  int Submit(bool last);
  // Writes the finished blocks at the front, waiting for the front one while
  // more than `keep` are in flight.
  int Drain(std::size_t keep);
  int Emit(const Job& job);
  void WorkerLoop();

  DeflateSearch search_;
  Sink sink_;
  std::unique_ptr<Stream> ownStream_;  // the caller's, when it deflates itself
  std::unique_ptr<Job> current_;
  std::size_t inFlight_ = 0;           // most blocks held at once
  bool started_ = false;
  int error_ = 0;
  uLong adler_ = 1;

  std::mutex mutex_;
  std::condition_variable work_, done_;
  std::deque<std::unique_ptr<Job>> order_;  // submitted, not yet written
  std::deque<Job*> todo_;                   // submitted, not yet taken
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

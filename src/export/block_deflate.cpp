#include "export/block_deflate.h"

#include <algorithm>
#include <cerrno>
#include <climits>

struct BlockDeflater::Job {
  std::vector<std::uint8_t> input;  // the dictionary, then the block
  std::size_t dictionary = 0;
  bool last = false;
  std::vector<std::uint8_t> output;
  uLong adler = 1;
  int error = 0;
  bool done = false;

  std::size_t DataBytes() const { return input.size() - dictionary; }
};

// A raw deflate stream (no zlib header or trailer: the whole stream has
// them once) kept for many blocks, since setting one up costs more than a
// small block.
class BlockDeflater::Stream {
 public:
  explicit Stream(const DeflateSearch& search) : search_(search) {
    ready_ = deflateInit2(&stream_, search.level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
  }
  ~Stream() {
    if (ready_) deflateEnd(&stream_);
  }
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  void Deflate(Job& job) {
    job.adler = adler32(adler32(0, nullptr, 0), job.input.data() + job.dictionary, static_cast<uInt>(job.DataBytes()));
    if (!ready_) {
      job.error = ENOMEM;
      return;
    }
    deflateReset(&stream_);
    deflateTune(&stream_, search_.goodLength, search_.maxLazy, search_.niceLength, search_.maxChain);
    if (job.dictionary != 0 &&
        deflateSetDictionary(&stream_, job.input.data(), static_cast<uInt>(job.dictionary)) != Z_OK) {
      job.error = EINVAL;
      return;
    }
    stream_.next_in = job.input.data() + job.dictionary;
    stream_.avail_in = static_cast<uInt>(job.DataBytes());
    // Art deflates to a small part of its size: room for a quarter of the
    // block at first (vectors touch what they hold, and many blocks are in
    // flight), doubled whenever it fills.
    job.output.resize(job.DataBytes() / 4 + 64);
    std::size_t used = 0;
    const int flush = job.last ? Z_FINISH : Z_SYNC_FLUSH;
    for (;;) {
      stream_.next_out = job.output.data() + used;
      stream_.avail_out = static_cast<uInt>(job.output.size() - used);
      const int result = deflate(&stream_, flush);
      used = job.output.size() - stream_.avail_out;
      if (result == Z_STREAM_ERROR) {
        job.error = EINVAL;
        return;
      }
      // A sync flush is whole when deflate has output room to spare.
      const bool whole = job.last ? result == Z_STREAM_END : stream_.avail_in == 0 && stream_.avail_out != 0;
      if (whole) break;
      if (stream_.avail_out == 0) job.output.resize(job.output.size() * 2);
    }
    job.output.resize(used);
  }

 private:
  DeflateSearch search_;
  z_stream stream_{};
  bool ready_ = false;
};

BlockDeflater::BlockDeflater(int threads, const DeflateSearch& search, Sink sink)
    : search_(search), sink_(std::move(sink)), current_(std::make_unique<Job>()) {
  current_->input.reserve(kBlockBytes);
  if (threads <= 1) {
    ownStream_ = std::make_unique<Stream>(search_);
    return;
  }
  // Enough blocks to keep every thread busy while the caller makes the next
  // and waits for the oldest; no more, for memory's sake.
  inFlight_ = static_cast<std::size_t>(threads) + 2;
  for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { WorkerLoop(); });
}

BlockDeflater::~BlockDeflater() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  work_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void BlockDeflater::WorkerLoop() {
  Stream stream(search_);
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    work_.wait(lock, [&] { return stop_ || !todo_.empty(); });
    if (stop_) return;
    Job* job = todo_.front();
    todo_.pop_front();
    lock.unlock();
    stream.Deflate(*job);
    lock.lock();
    job->done = true;
    done_.notify_all();
  }
}

int BlockDeflater::Add(const std::uint8_t* data, std::size_t size) {
  while (size != 0 && error_ == 0) {
    const std::size_t take = std::min(size, kBlockBytes - current_->DataBytes());
    current_->input.insert(current_->input.end(), data, data + take);
    data += take;
    size -= take;
    if (current_->DataBytes() == kBlockBytes) error_ = Submit(false);
  }
  return error_;
}

int BlockDeflater::Finish() {
  if (error_ == 0) error_ = Submit(true);
  if (error_ == 0) error_ = Drain(0);
  return error_;
}

int BlockDeflater::Submit(bool last) {
  std::unique_ptr<Job> job = std::move(current_);
  job->last = last;
  if (!last) {
    current_ = std::make_unique<Job>();
    const std::size_t keep = std::min(kWindowBytes, job->input.size());
    current_->input.reserve(keep + kBlockBytes);
    current_->input.assign(job->input.end() - static_cast<std::ptrdiff_t>(keep), job->input.end());
    current_->dictionary = keep;
  }
  if (ownStream_) {
    ownStream_->Deflate(*job);
    return Emit(*job);
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    todo_.push_back(job.get());
    order_.push_back(std::move(job));
  }
  work_.notify_one();
  return Drain(inFlight_);
}

int BlockDeflater::Drain(std::size_t keep) {
  for (;;) {
    std::unique_ptr<Job> front;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (order_.empty()) return 0;
      if (!order_.front()->done) {
        if (order_.size() <= keep) return 0;
        done_.wait(lock, [&] { return order_.front()->done; });
      }
      front = std::move(order_.front());
      order_.pop_front();
    }
    if (const int error = Emit(*front); error != 0) return error;
  }
}

int BlockDeflater::Emit(const Job& job) {
  if (job.error != 0) return job.error;
  if (!started_) {
    // The zlib header of a 32 KB window at the default level, as a single
    // stream at level 6 begins.
    static constexpr std::uint8_t kHeader[2] = {0x78, 0x9C};
    if (const int error = sink_(kHeader, sizeof kHeader); error != 0) return error;
    started_ = true;
  }
  if (!job.output.empty()) {
    if (const int error = sink_(job.output.data(), job.output.size()); error != 0) return error;
  }
  adler_ = adler32_combine(adler_, job.adler, static_cast<z_off_t>(job.DataBytes()));
  if (!job.last) return 0;
  const std::uint8_t trailer[4] = {static_cast<std::uint8_t>(adler_ >> 24), static_cast<std::uint8_t>(adler_ >> 16),
                                   static_cast<std::uint8_t>(adler_ >> 8), static_cast<std::uint8_t>(adler_)};
  return sink_(trailer, sizeof trailer);
}

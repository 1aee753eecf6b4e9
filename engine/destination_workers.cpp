/*
 * Runs one job per destination at once. RunEach runs the first job on the caller and flags the
 * rest in asked_ under the mutex. Each woken worker runs its own index and counts running_ down,
 * and the last to end wakes RunEach through ended_. The destructor sets closing_ and joins every
 * thread.
 */
#include "destination_workers.h"

namespace vidmend {

DestinationWorkers::DestinationWorkers(std::size_t count, bool onThreads) : asked_(count) {
  if (!onThreads) return;
  for (std::size_t i = 0; i < count; ++i) threads_.emplace_back([this, i] { Work(i); });
}

DestinationWorkers::~DestinationWorkers() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
  }
  started_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void DestinationWorkers::RunEach(const std::vector<std::size_t>& which,
                                 const std::function<void(std::size_t)>& job) {
  if (threads_.empty()) {
    for (const std::size_t index : which) job(index);
    return;
  }
  if (which.empty()) return;
  // The first job runs on the calling thread, which would only wait
  // otherwise: one thread fewer to wake for every chunk.
  {
    std::lock_guard<std::mutex> lock(mutex_);
    job_ = &job;
    for (std::size_t i = 1; i < which.size(); ++i) asked_[which[i]] = true;
    running_ = which.size() - 1;
  }
  started_.notify_all();
  job(which.front());
  std::unique_lock<std::mutex> lock(mutex_);
  ended_.wait(lock, [this] { return running_ == 0; });
  job_ = nullptr;
}

void DestinationWorkers::Work(std::size_t index) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    started_.wait(lock, [&] { return closing_ || asked_[index]; });
    if (closing_) return;
    asked_[index] = false;
    const auto* job = job_;
    // Unlocked while the job runs, so the jobs of other workers and of the caller run at the same
    // time.
    lock.unlock();
    (*job)(index);
    lock.lock();
    if (--running_ == 0) ended_.notify_one();
  }
}

}  // namespace vidmend

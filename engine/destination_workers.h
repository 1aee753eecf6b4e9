// The writers of a pass with several destinations: one job per destination
// run at once, so that two disks cost about the time of the slower one.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vidmend {

class DestinationWorkers {
 public:
  // count workers, each on a thread of its own where onThreads is set;
  // otherwise every job runs on the calling thread, one after another in the
  // order of the destinations.
  DestinationWorkers(std::size_t count, bool onThreads);
  ~DestinationWorkers();
  DestinationWorkers(const DestinationWorkers&) = delete;
  DestinationWorkers& operator=(const DestinationWorkers&) = delete;

  // Runs job(i) for every i in which (each below count, none twice), the
  // first on the calling thread and each other on worker i, and returns when
  // all of them have ended. A job must not throw.
  void RunEach(const std::vector<std::size_t>& which,
               const std::function<void(std::size_t)>& job);

  bool OnThreads() const { return !threads_.empty(); }

 private:
  void Work(std::size_t index);

  std::mutex mutex_;
  std::condition_variable started_;
  std::condition_variable ended_;
  const std::function<void(std::size_t)>* job_ = nullptr;
  std::vector<bool> asked_;  // per worker: a job waits for it
  std::size_t running_ = 0;  // jobs not ended yet
  bool closing_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace vidmend

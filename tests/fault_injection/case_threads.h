// The cases of a walk run on a few threads, each thread one case at a time.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace vidmend::testing {

// Calls run(cases[i], i) for every case, and gathers the findings it returns,
// in no particular order.
template <typename Finding, typename Case, typename Run>
std::vector<Finding> FindingsOf(const std::vector<Case>& cases, unsigned threads, Run run) {
  std::vector<Finding> findings;
  std::mutex guard;
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t i; (i = next++) < cases.size();) {
      std::optional<Finding> finding = run(cases[i], i);
      if (!finding) continue;
      const std::lock_guard<std::mutex> lock(guard);
      findings.push_back(std::move(*finding));
    }
  };
  std::vector<std::thread> workers;
  for (unsigned i = 0; i < threads; ++i) workers.emplace_back(work);
  for (std::thread& worker : workers) worker.join();
  return findings;
}

}  // namespace vidmend::testing

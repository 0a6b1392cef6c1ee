/*
 * A watcher thread waits up to the limit for a change in the progress counter that progressed()
 * bumps under the mutex. If a wait ends with no change and no stop request, the watcher marks the
 * call cut off, cancels it and exits. The destructor's stop request wakes the wait, and join waits
 * for the thread to finish.
 */
#include "server/stall_cut_off.h"

namespace orb::server {

StallCutOff::StallCutOff(grpc::ServerContext& context, std::chrono::milliseconds limit)
    : m_watcher([this, &context, limit](const std::stop_token& stop) {
          std::unique_lock lock(m_mutex);
          while (!stop.stop_requested()) {
              const uint64_t seen = m_progress;
              const bool moved =
                  m_wake.wait_for(lock, stop, limit, [&] { return m_progress != seen; });
              if (!moved && !stop.stop_requested()) {
                  m_cutOff = true;
                  context.TryCancel();
                  return;
              }
          }
      }) {}

StallCutOff::~StallCutOff() {
    m_watcher.request_stop();
    m_watcher.join();
}

void StallCutOff::progressed() {
    {
        const std::lock_guard lock(m_mutex);
        ++m_progress;
    }
    m_wake.notify_one();
}

bool StallCutOff::cutOff() const {
    const std::lock_guard lock(m_mutex);
    return m_cutOff;
}

}  // namespace orb::server

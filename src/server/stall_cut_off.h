#pragma once

// A streamed list whose reader stops taking its parts holds one of the server's threads until
// the call's own deadline, which the client chose. The server cuts such a call off when no
// part has been taken for its own limit, so a client that stops reading (or is made to) ties
// up nothing for long.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <grpcpp/grpcpp.h>
#include <mutex>
#include <thread>

namespace orb::server {

class StallCutOff {
public:
    // Watches the call from now on; cancels it after `limit` without progress.
    StallCutOff(grpc::ServerContext& context, std::chrono::milliseconds limit);
    ~StallCutOff();
    StallCutOff(const StallCutOff&) = delete;
    StallCutOff& operator=(const StallCutOff&) = delete;

    // A part was taken: the limit starts again.
    void progressed();
    // Whether the call was cut off.
    bool cutOff() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable_any m_wake;
    uint64_t m_progress = 0;
    bool m_cutOff = false;
    std::jthread m_watcher;
};

}  // namespace orb::server

#include "raster/rows_ahead.h"

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace plimbo::raster {

namespace {

// Rows handed from the decoding thread a batch at a time, at most this many batches ahead.
constexpr std::size_t kBatchRows = 16;
constexpr std::size_t kBatchesAhead = 4;

}  // namespace

void RowsAhead(
    int width,
    const std::function<void(const std::function<void(int, const std::uint32_t*)>&)>& feed,
    const std::function<void(const std::uint32_t*)>& take) {
    const std::size_t rowSize = static_cast<std::size_t>(width);
    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::vector<std::uint32_t>> ready;
    std::vector<std::vector<std::uint32_t>> spare;
    bool finished = false;
    std::atomic<bool> stopped = false;  // the taker has gone (an error of its own)
    std::exception_ptr error;
    std::thread decoding([&] {
        pthread_setname_np(pthread_self(), "plimbo-rows");
        std::vector<std::uint32_t> batch;
        const auto hand = [&] {
            std::unique_lock<std::mutex> held(lock);
            changed.wait(held, [&] { return ready.size() < kBatchesAhead || stopped; });
            ready.push_back(std::move(batch));
            batch.clear();
            if (!spare.empty()) {
                batch = std::move(spare.back());
                spare.pop_back();
                batch.clear();
            }
            changed.notify_all();
        };
        try {
            feed([&](int, const std::uint32_t* row) {
                if (stopped) throw std::runtime_error("stopped");
                batch.insert(batch.end(), row, row + rowSize);
                if (batch.size() >= kBatchRows * rowSize) hand();
            });
            if (!batch.empty()) hand();
        } catch (...) {
            error = std::current_exception();
            // The rows decoded before the error are taken before it is thrown.
            if (!batch.empty() && !stopped) hand();
        }
        std::lock_guard<std::mutex> held(lock);
        finished = true;
        changed.notify_all();
    });
    try {
        for (;;) {
            std::vector<std::uint32_t> batch;
            {
                std::unique_lock<std::mutex> held(lock);
                changed.wait(held, [&] { return !ready.empty() || finished; });
                if (ready.empty()) break;
                batch = std::move(ready.front());
                ready.pop_front();
                changed.notify_all();
            }
            for (std::size_t at = 0; at + rowSize <= batch.size(); at += rowSize)
                take(batch.data() + at);
            std::lock_guard<std::mutex> held(lock);
            spare.push_back(std::move(batch));
        }
    } catch (...) {
        {
            std::lock_guard<std::mutex> held(lock);
            stopped = true;
            changed.notify_all();
        }
        decoding.join();
        throw;
    }
    decoding.join();
    if (error) std::rethrow_exception(error);
}

}  // namespace plimbo::raster

#include "export/encoder_thread.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstring>

namespace cs {

namespace {

constexpr int kEncoderNice = 5;

}  // namespace

EncoderThread::EncoderThread(std::unique_ptr<FrameEncoder> encoder,
                             const EncoderThreadOptions& options)
    : encoder_(std::move(encoder)),
      timing_(encoder_->Time()),
      wait_when_behind_(options.wait_when_behind),
      slots_(std::max<std::size_t>(options.queue_frames, 2)) {
    encoder_thread_ = std::thread([this] { Encode(); });
}

EncoderThread::~EncoderThread() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    if (encoder_thread_.joinable()) encoder_thread_.join();
}

void EncoderThread::FrameShown(const std::uint8_t* indices, const platform::Registers& registers,
                               std::uint64_t microseconds) {
    shown_any_ = true;
    const FrameTiming::Placement placement = timing_.FrameShown(microseconds);
    std::size_t index = 0;
    bool adds_a_slot = true;
    {
        std::unique_lock lock(mutex_);
        if (failed_ || end_at_) return;
        if (placement.replaces_last && last_queued_) {
            // The newest slot is not encoded before a frame follows it: it can be overwritten.
            index = (first_ + count_ - 1) % slots_.size();
            adds_a_slot = false;
        } else {
            if (count_ == slots_.size()) {
                if (!wait_when_behind_) {
                    // The frame before it lasts until the next frame that finds room.
                    ++dropped_behind_;
                    last_queued_ = false;
                    return;
                }
                changed_.wait(lock, [this] { return count_ < slots_.size() || failed_; });
                if (failed_) return;
            }
            index = (first_ + count_) % slots_.size();
        }
    }
    // Only this thread fills slots, and the encoder does not look at one before a later one
    // is counted: the copy needs no lock.
    Slot& slot = slots_[index];
    std::memcpy(slot.indices.data(), indices, kScreenBytes);
    slot.registers = registers;
    {
        std::lock_guard lock(mutex_);
        slot.at = placement.at;  // the encoder reads it of the slot after the one it writes
        if (adds_a_slot) ++count_;
        last_queued_ = true;
    }
    changed_.notify_all();
}

void EncoderThread::FramesEnded(std::uint64_t microseconds) {
    timing_.FramesEnded(microseconds);
}

bool EncoderThread::Finish(std::uint64_t microseconds) {
    const std::uint64_t end = timing_.End(microseconds).value_or(0);
    {
        std::unique_lock lock(mutex_);
        if (!finished_) {
            end_at_ = end;
            changed_.notify_all();
            changed_.wait(lock, [this] { return done_; });
            finished_ = true;
        }
    }
    if (encoder_thread_.joinable()) encoder_thread_.join();
    return !Failed();
}

bool EncoderThread::Failed() const {
    std::lock_guard lock(mutex_);
    return failed_;
}

std::string EncoderThread::Error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

unsigned long EncoderThread::FramesWritten() const {
    std::lock_guard lock(mutex_);
    return written_;
}

unsigned long EncoderThread::FramesDroppedBehind() const {
    std::lock_guard lock(mutex_);
    return dropped_behind_;
}

void EncoderThread::Encode() {
    if (!wait_when_behind_) {
        // A window's display comes first: on a busy machine the encoder takes the time the
        // display leaves (on Linux the nice value is the thread's own).
#ifdef _WIN32
        SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
#else
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kEncoderNice);
#endif
    }
    bool ok = encoder_->Begin();
    std::unique_lock lock(mutex_);
    while (ok) {
        // A frame is written once its successor is known (its delay is the distance to it),
        // or at the end.
        changed_.wait(lock, [this] { return stop_ || end_at_ || count_ >= 2; });
        if (stop_) break;
        if (count_ == 0) {
            // The end, with every frame written.
            lock.unlock();
            ok = encoder_->Finish();
            const unsigned long written = encoder_->FramesWritten();
            lock.lock();
            written_ = written;
            break;
        }
        const Slot& held = slots_[first_];
        const std::uint64_t to = count_ >= 2 ? slots_[(first_ + 1) % slots_.size()].at : *end_at_;
        lock.unlock();
        ok = encoder_->AddFrame(held.indices.data(), held.registers, held.at, to);
        const unsigned long written = encoder_->FramesWritten();
        lock.lock();
        written_ = written;
        first_ = (first_ + 1) % slots_.size();
        --count_;
        changed_.notify_all();
    }
    if (!ok) {
        failed_ = true;
        error_ = encoder_->Error();
        count_ = 0;
    }
    done_ = true;
    changed_.notify_all();
}

}  // namespace cs

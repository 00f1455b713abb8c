#include "platform/dispatch/Dispatch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <sched.h>
#include <thread>
#include <vector>

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#endif

namespace platform::dispatch {
namespace {

thread_local bool tInPool = false;

// Qt hands posted events to the main thread through its own futex-based
// locks, which the thread sanitizer cannot see; without these marks every
// result a worker passes to the main queue reads as a race.
inline void handOver([[maybe_unused]] void* token) {
#if defined(__SANITIZE_THREAD__)
    __tsan_release(token);
#endif
}
inline void takeOver([[maybe_unused]] void* token) {
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(token);
#endif
}

class ThreadPool final : public Queue {
public:
    explicit ThreadPool(size_t n) {
        for (size_t i = 0; i < n; ++i) workers_.emplace_back([this] { run(); });
    }
    // The pool lives until the process ends and its threads are never
    // joined; finishBackgroundWork() lets running work end before exit
    // tears down the state it uses.
    ~ThreadPool() override = default;

    size_t size() const { return workers_.size(); }

    void async(std::function<void()> work) override {
        {
            std::lock_guard lock(mutex_);
            tasks_.push_back(std::move(work));
        }
        cv_.notify_one();
    }

    bool idle() {
        std::lock_guard lock(mutex_);
        return tasks_.empty() && running_ == 0;
    }

    void sync(const std::function<void()>& work) override {
        if (tInPool) return work();
        std::mutex m;
        std::condition_variable done;
        bool finished = false;
        std::exception_ptr error;
        async([&] {
            try {
                work();
            } catch (...) {
                error = std::current_exception();
            }
            std::lock_guard lock(m);
            finished = true;
            done.notify_one();
        });
        std::unique_lock lock(m);
        done.wait(lock, [&] { return finished; });
        if (error) std::rethrow_exception(error);
    }

private:
    void run() {
        tInPool = true;
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock lock(mutex_);
                cv_.wait(lock, [this] { return !tasks_.empty(); });
                task = std::move(tasks_.front());
                tasks_.pop_front();
                ++running_;
            }
            task();
            std::lock_guard lock(mutex_);
            --running_;
        }
    }

    std::vector<std::thread> workers_;
    std::deque<std::function<void()>> tasks_;
    size_t running_ = 0;
    std::mutex mutex_;
    std::condition_variable cv_;
};

// The CPUs this process may run on (taskset, cgroup cpusets), which
// hardware_concurrency() ignores: more threads than that only take turns.
size_t usableCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return size_t(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

ThreadPool& pool() {
    static ThreadPool* p = new ThreadPool(usableCpus());
    return *p;
}

// One piece of main-queue work, posted as an event so that the work is fully
// built before it is handed over. `unblock` runs when the event goes away,
// whether the work ran or the event loop dropped it at exit, so a waiting
// sync() never hangs.
class MainQueueEvent final : public QEvent {
public:
    static Type kind() {
        static const Type t = Type(registerEventType());
        return t;
    }
    MainQueueEvent(std::function<void()> work, std::function<void()> unblock)
        : QEvent(kind()), work(std::move(work)), unblock(std::move(unblock)) {}
    ~MainQueueEvent() override {
        if (unblock) unblock();
    }
    std::function<void()> work;
    std::function<void()> unblock;
};

class MainQueueReceiver final : public QObject {
public:
    bool event(QEvent* e) override {
        if (e->type() != MainQueueEvent::kind()) return QObject::event(e);
        auto* job = static_cast<MainQueueEvent*>(e);
        takeOver(job);
        job->work();
        return true;
    }
};

class MainQueue final : public Queue {
public:
    void async(std::function<void()> work) override { post(std::move(work), nullptr); }

    void sync(const std::function<void()>& work) override {
        if (!QCoreApplication::instance() || isMainThread()) return work();
        std::mutex m;
        std::condition_variable cv;
        bool finished = false;
        std::exception_ptr error;
        post(
            [&] {
                try {
                    work();
                } catch (...) {
                    error = std::current_exception();
                }
            },
            [&] {
                std::lock_guard lock(m);
                finished = true;
                cv.notify_one();
            });
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return finished; });
        if (error) std::rethrow_exception(error);
    }

private:
    static void post(std::function<void()> work, std::function<void()> unblock) {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) {
            work();
            if (unblock) unblock();
            return;
        }
        // Made once, and handed to the GUI thread, wherever the first post
        // comes from.
        static MainQueueReceiver* receiver = [app] {
            auto* r = new MainQueueReceiver;
            r->moveToThread(app->thread());
            return r;
        }();
        auto* job = new MainQueueEvent(std::move(work), std::move(unblock));
        handOver(job);
        QCoreApplication::postEvent(receiver, job);
    }
};

}  // namespace

Queue& globalQueue() { return pool(); }

Queue& mainQueue() {
    static MainQueue q;
    return q;
}

bool isMainThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

size_t concurrency() { return pool().size(); }

void finishBackgroundWork(double maxSeconds) {
    ThreadPool& p = pool();
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(std::max(0.0, maxSeconds));
    const bool serveMain = isMainThread();
    while (!p.idle() && std::chrono::steady_clock::now() < end) {
        if (serveMain)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void apply(size_t count, const std::function<void(size_t)>& body) {
    if (count == 0) return;
    if (count == 1) return body(0);

    struct Shared {
        std::atomic<size_t> next{0};
        std::atomic<size_t> finished{0};
        std::mutex m;
        std::condition_variable cv;
        std::exception_ptr error;
    };
    auto shared = std::make_shared<Shared>();
    const size_t n = count;
    auto work = [shared, n, &body] {
        for (size_t i; (i = shared->next.fetch_add(1)) < n;) {
            try {
                body(i);
            } catch (...) {
                std::lock_guard lock(shared->m);
                if (!shared->error) shared->error = std::current_exception();
            }
            if (shared->finished.fetch_add(1) + 1 == n) {
                std::lock_guard lock(shared->m);
                shared->cv.notify_all();
            }
        }
    };
    // Helpers that start after the caller took every index return at once;
    // they only touch `body` while an index is unfinished, so the caller's
    // wait below keeps it alive long enough.
    size_t helpers = std::min(count - 1, pool().size());
    for (size_t h = 0; h < helpers; ++h) pool().async(work);
    work();
    std::unique_lock lock(shared->m);
    shared->cv.wait(lock, [&] { return shared->finished.load() == n; });
    if (shared->error) std::rethrow_exception(shared->error);
}

void applyInBands(size_t count, size_t bands, const std::function<void(size_t, size_t)>& body) {
    if (count == 0) return;
    bands = std::clamp<size_t>(bands, 1, count);
    apply(bands, [&](size_t b) { body(count * b / bands, count * (b + 1) / bands); });
}

void parallelRows(int rows, int cols, const std::function<void(int, int)>& body) {
    if (rows <= 0) return;
    constexpr long long kPixelsPerChunk = 16384;
    const long long pixels = (long long)rows * std::max(cols, 1);
    const long long byWork = std::max(1LL, pixels / kPixelsPerChunk);
    const long long byPool = (long long)concurrency() * 4;
    applyInBands(size_t(rows), size_t(std::min(byWork, byPool)),
                 [&](size_t begin, size_t end) { body(int(begin), int(end)); });
}

struct PerformToken::Flag {
    std::atomic<bool> cancelled{false};
};

void PerformToken::cancel() {
    if (flag_) flag_->cancelled = true;
}

bool PerformToken::isCancelled() const { return flag_ && flag_->cancelled; }

std::shared_ptr<PerformToken> performAfterDelay(double seconds, std::function<void()> work) {
    auto token = std::make_shared<PerformToken>();
    token->flag_ = std::make_shared<PerformToken::Flag>();
    auto flag = token->flag_;
    int ms = int(std::max(0.0, seconds) * 1000.0 + 0.5);
    mainQueue().async([flag, ms, work = std::move(work)]() mutable {
        auto fire = [flag, work = std::move(work)] {
            if (!flag->cancelled) work();
        };
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) return fire();
        QTimer::singleShot(ms, Qt::PreciseTimer, app, std::move(fire));
    });
    return token;
}

}  // namespace platform::dispatch

#pragma once
// A FIFO for tests of readers that must not wait on one. Should a reader
// block in its open() anyway, a watchdog thread opens the FIFO's other end
// after a while and closes it again, so the reader goes on (and the test
// fails on Unblocked()) instead of hanging.
#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class TFifoGuard {
public:
    explicit TFifoGuard(const QString &path, int afterMs = 3000) : m_path(QFile::encodeName(path))
    {
        m_made = ::mkfifo(m_path.constData(), 0600) == 0;
        m_thread = std::thread([this, afterMs] {
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(afterMs);
            while (!m_stop && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            // A writer's open without waiting succeeds only while a reader waits.
            while (!m_stop) {
                const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    m_unblocked = true;
                    ::close(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
    ~TFifoGuard()
    {
        m_stop = true;
        m_thread.join();
        ::unlink(m_path.constData());
    }
    TFifoGuard(const TFifoGuard &) = delete;
    TFifoGuard &operator=(const TFifoGuard &) = delete;

    bool Made() const { return m_made; }
    // A reader waited in open() until the watchdog came.
    bool Unblocked() const { return m_unblocked; }

private:
    QByteArray m_path;
    bool m_made = false;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_unblocked{false};
    std::thread m_thread;
};

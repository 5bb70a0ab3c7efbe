#pragma once

#include <QDateTime>
#include <QThread>

#include <atomic>

// Reports the whole seconds since FStartTime about once a second through
// tick() (connect it queued to a receiver on the UI thread) until stopped.
// Starts at once and frees itself when it ends.
class TElapsedTimeThread : public QThread {
    Q_OBJECT
public:
    explicit TElapsedTimeThread(const QDateTime &startTime);

    // Asks the ticker to end; it does within a second.
    void Stop() { FStop = true; }

    const QDateTime FStartTime;
    std::atomic<bool> FStop{false};

signals:
    void tick(quint32 seconds);

protected:
    void run() override;
};

#pragma once

#include <QDateTime>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

// Reports the whole seconds since FStartTime about once a second through
// tick() (connect it queued to a receiver on the UI thread) until stopped.
// Starts at once and frees itself when it ends.
class TElapsedTimeThread : public QThread {
    Q_OBJECT
public:
    explicit TElapsedTimeThread(const QDateTime &startTime);

    // Asks the ticker to end; it does at once, also in the middle of a second.
    void Stop();

    const QDateTime FStartTime;

signals:
    void tick(quint32 seconds);

protected:
    void run() override;

private:
    QMutex FMutex;
    QWaitCondition FStopped;
    bool FStop = false; // under FMutex
};

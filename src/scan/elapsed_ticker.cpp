/*
 * Emits the elapsed whole seconds about once a second, holding its mutex except while waiting on a
 * condition that Stop() signals to end the wait early.
 */
#include "scan/elapsed_ticker.h"

TElapsedTimeThread::TElapsedTimeThread(const QDateTime &startTime)
    : FStartTime(startTime)
{
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void TElapsedTimeThread::Stop()
{
    const QMutexLocker lock(&FMutex);
    FStop = true;
    FStopped.wakeAll();
}

void TElapsedTimeThread::run()
{
    QMutexLocker lock(&FMutex);
    while (!FStop) {
        const qint64 ms = FStartTime.msecsTo(QDateTime::currentDateTime());
        emit tick(quint32(qMax<qint64>(0, ms / 1000)));
        // A program that ends waits for this thread: a stop wakes it.
        QDeadlineTimer second(1000);
        // A timeout returns false and starts the next tick; a wake without FStop set waits again
        // until the same deadline.
        while (!FStop && FStopped.wait(&FMutex, second)) {
        }
    }
}

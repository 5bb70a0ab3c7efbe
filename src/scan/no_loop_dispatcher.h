#pragma once

#include <QAbstractEventDispatcher>

// The event dispatcher of a thread that never runs an event loop and waits
// on its own sockets (a probe): it registers nothing and wakes nobody, and
// so spares each such thread the system event loop's state (a context, an
// event descriptor, notifier bookkeeping). Nothing may post events to it.
class TNoLoopDispatcher : public QAbstractEventDispatcher {
    Q_OBJECT
public:
    using QAbstractEventDispatcher::QAbstractEventDispatcher;

    bool processEvents(QEventLoop::ProcessEventsFlags) override { return false; }
    void registerSocketNotifier(QSocketNotifier *) override {}
    void unregisterSocketNotifier(QSocketNotifier *) override {}
    void registerTimer(int, qint64, Qt::TimerType, QObject *) override {}
    bool unregisterTimer(int) override { return false; }
    bool unregisterTimers(QObject *) override { return false; }
    QList<TimerInfo> registeredTimers(QObject *) const override { return {}; }
    int remainingTime(int) override { return -1; }
    void wakeUp() override {}
    void interrupt() override {}
};

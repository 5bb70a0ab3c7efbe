#include "platform/uptime.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>

#ifdef Q_OS_LINUX
#include <ctime>
#endif

quint64 SystemUptimeMs()
{
#ifdef Q_OS_LINUX
    // The boot-time clock keeps counting through suspend, like the
    // counter whose last value is compared with it.
    timespec ts {};
    if (clock_gettime(CLOCK_BOOTTIME, &ts) == 0)
        return quint64(ts.tv_sec) * 1000u + quint64(ts.tv_nsec) / 1000000u;
#endif
    QElapsedTimer monotonic;
    monotonic.start();
    return quint64(monotonic.msecsSinceReference());
}

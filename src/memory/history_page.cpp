#include "memory/history_page.h"

QString DeviceHistoryHtml(const TDeviceHistory &, const QDateTime &)
{
    return QStringLiteral("<!DOCTYPE html><html><body></body></html>\n");
}

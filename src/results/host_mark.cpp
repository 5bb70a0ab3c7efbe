/*
 * Builds the short texts that the log and the report show for a device's earlier address and for
 * when it was last seen.
 */
#include "results/host_mark.h"

QString WasAddressText(const QString &current, const QString &previous)
{
    const int cut = previous.lastIndexOf(u'.');
    const bool sameNetwork = cut > 0 && current.lastIndexOf(u'.') == cut
        && QStringView(current).left(cut) == QStringView(previous).left(cut);
    return QStringLiteral("was ") + (sameNetwork ? previous.mid(cut) : previous);
}


QString SeenTimeText(const QDateTime &when)
{
    return when.isValid() ? when.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QString();
}

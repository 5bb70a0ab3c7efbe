#include "net/local_interfaces.h"

namespace {

const QString kNoAddress = QStringLiteral("0.0.0.0");

QString MacText(const QByteArray &hw)
{
    return QString::fromLatin1(hw.toHex('-').toUpper());
}

QString ErrorLine(int code)
{
    switch (code) {
    case 50:
        return QStringLiteral("GetAdaptersInfo is not supported by the operating system running on the local computer.");
    case 232:
        return QStringLiteral("No network adapter on the local computer.");
    default:
        return QStringLiteral("GetAdaptersInfo failed with error #") + QString::number(code);
    }
}

} // namespace

void EnumAdapters(const TAdapterList &adapters, QStringList &list, bool IncludeNoGateway,
                  bool AddressOnly, bool MACOnly)
{
    list.clear();
    // A nonzero Error replaces all entries with one line; codes 50 and 232 have their own text,
    // and any other code is printed as a number.
    if (adapters.Error != 0) {
        list << ErrorLine(adapters.Error);
        return;
    }
    for (const TAdapterInfo &a : adapters.Adapters) {
        if (a.IP == kNoAddress)
            continue;
        if (!IncludeNoGateway && a.Gateway == kNoAddress)
            continue;
        if (MACOnly) {
            list << MacText(a.HwAddr);
        } else if (AddressOnly) {
            list << a.IP;
        } else {
            list << QStringLiteral("Desc: ") + a.Description << QStringLiteral("Name: ") + a.Name
                 << QStringLiteral("MAC: ") + MacText(a.HwAddr) << QStringLiteral("IP: ") + a.IP
                 << QStringLiteral("Mask: ") + a.Mask << QStringLiteral("Gateway: ") + a.Gateway
                 << QStringLiteral("DHCP enabled: ") + QString::number(a.DhcpEnabled ? 1 : 0)
                 << QStringLiteral("DHCP: ") + a.DhcpServer;
        }
    }
}

TZtUDPS::TZtUDPS()
{
    Compute(ReadAdapters());
}

TZtUDPS::TZtUDPS(const TAdapterList &adapters) : m_fixed(true), m_adapters(adapters)
{
    Compute(m_adapters);
}

QStringList TZtUDPS::pcIPs() const
{
    QStringList list;
    EnumAdapters(m_fixed ? m_adapters : ReadAdapters(), list, true, true, false);
    return list;
}

void TZtUDPS::Compute(const TAdapterList &adapters)
{
    // The own hardware address when no adapter has a gateway: the first
    // adapter that has a real one (there is no NetBIOS to ask here).
    FpcMAC.clear();
    for (const TAdapterInfo &a : adapters.Adapters) {
        // Here a real hardware address is 6 bytes that are not all zero; toHex without a separator
        // already gives the 12-digit form.
        if (a.HwAddr.size() == 6 && a.HwAddr.count('\0') != 6) {
            FpcMAC = QString::fromLatin1(a.HwAddr.toHex().toUpper());
            break;
        }
    }

    QStringList tmp;
    // An error line stands where an address would, as in the selector.
    EnumAdapters(adapters, tmp, false, true, false);
    FpcIP = tmp.isEmpty() ? QString() : tmp.first();

    // An error line is no MAC: then the fallback stays.
    if (adapters.Error == 0) {
        // The dashes are removed so this MAC has the fallback's form: "00-1A-2B-3C-4D-5E" becomes
        // "001A2B3C4D5E".
        EnumAdapters(adapters, tmp, false, false, true);
        if (!tmp.isEmpty())
            FpcMAC = tmp.first().remove(QLatin1Char('-'));
    }
}

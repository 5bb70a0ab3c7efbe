#pragma once
// Fixed adapter lists for tests: the PC's network identity without asking
// the system, so nothing depends on (or reaches) the machine's own network.
#include "net/local_interfaces.h"

#include <QList>

#include <memory>

// One adapter; what is not given keeps the system's "none" value.
inline TAdapterInfo Adapter(const QString &name, const QString &ip, const QString &mask = QStringLiteral("0.0.0.0"),
                            const QString &gateway = QStringLiteral("0.0.0.0"), const QByteArray &hwHex = {})
{
    TAdapterInfo a;
    a.Name = name;
    a.IP = ip;
    a.Mask = mask;
    a.Gateway = gateway;
    a.HwAddr = QByteArray::fromHex(hwHex);
    return a;
}

inline TAdapterList AdapterList(const QList<TAdapterInfo> &adapters, int error = 0)
{
    TAdapterList list;
    list.Error = error;
    list.Adapters = adapters;
    return list;
}

// The PC's identity made of these adapters.
inline std::unique_ptr<TZtUDPS> FixedInterfaces(const QList<TAdapterInfo> &adapters)
{
    return std::make_unique<TZtUDPS>(AdapterList(adapters));
}

#pragma once

#include "net/local_interfaces.h"

#include <memory>

// The PC's identity for window tests: one adapter on loopback, so a scan
// started from the window never leaves the machine.
inline std::unique_ptr<TZtUDPS> LoopbackInterface()
{
    TAdapterList list;
    TAdapterInfo lo;
    lo.Name = QStringLiteral("lo");
    lo.IP = QStringLiteral("127.0.0.1");
    lo.Mask = QStringLiteral("255.0.0.0");
    lo.Gateway = QStringLiteral("127.0.0.1");
    lo.HwAddr = QByteArray::fromHex("001a2b3c4d5e");
    list.Adapters << lo;
    return std::make_unique<TZtUDPS>(list);
}

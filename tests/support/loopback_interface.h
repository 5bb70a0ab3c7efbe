#pragma once

#include "support/adapter_list.h"

// The PC's identity for window tests: one adapter on loopback, so a scan
// started from the window never leaves the machine.
inline std::unique_ptr<TZtUDPS> LoopbackInterface()
{
    return FixedInterfaces({Adapter(QStringLiteral("lo"), QStringLiteral("127.0.0.1"), QStringLiteral("255.0.0.0"),
                                    QStringLiteral("127.0.0.1"), "001a2b3c4d5e")});
}

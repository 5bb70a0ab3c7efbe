#pragma once

#include "platform/adapters.h"

#include <QStringList>

// Fills `list` from the adapter list (see the forms below). On an adapter
// list error the list gets exactly one error line instead of entries.
//  MACOnly:      "00-1A-2B-3C-4D-5E" per adapter
//  AddressOnly:  "192.168.1.20" per adapter
//  neither:      eight "Desc: ", "Name: ", ... lines per adapter
void EnumAdapters(const TAdapterList &adapters, QStringList &list, bool IncludeNoGateway,
                  bool AddressOnly, bool MACOnly);

// The PC's own network identity, computed once at construction.
class TZtUDPS {
public:
    TZtUDPS();                              // reads the system's adapters
    explicit TZtUDPS(const TAdapterList &); // for tests

    // First IPv4 address of every adapter that has one (read afresh).
    QStringList pcIPs() const;
    // First address of the first adapter with an address and a gateway.
    QString pcIP() const { return FpcIP; }
    // That adapter's MAC, 12 upper-case hex digits without separators.
    QString pcMAC() const { return FpcMAC; }

private:
    void Compute(const TAdapterList &adapters);
    bool m_fixed = false;
    TAdapterList m_adapters; // used instead of the system's list when fixed
    QString FpcIP;
    QString FpcMAC;
};

#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

enum TIpScanMode : qint8 {
    ipsInvalid = -1,
    ipsAuto = 0,
    ipsSingle = 1,
    ipsRange = 2,
    ipsList = 3,
    ipsWide = 4, // CIDR or a range across octets: every address First..Last
};

// The largest run: a /16.
inline constexpr quint32 MaxScanAddresses = 65536;

// The parsed scan target.
struct TScanInput {
    TIpScanMode ipScanMode = ipsInvalid;
    QString singleIP;   // ipsSingle: the address; ipsRange: the prefix "a.b.c."
    int IPstart = 0;    // ipsRange: first last octet
    int IPend = 0;      // ipsRange: last last octet
    QStringList IPlist; // ipsList: addresses in the order given, duplicates kept
    quint32 First = 0;  // ipsWide: first address, both included
    quint32 Last = 0;   // ipsWide: last address
    QString Refusal;    // ipsInvalid: why, when the plain message says too little
};

// Base network of an automatic run.
struct TBaseNetwork {
    QString ScanBaseIP; // "a.b.c."
    int ScanStart = 1;
    int ScanEnd = 254;
};

// Fills `rec` from the target text; short forms take their prefix from
// `selectedLocalIP`. Never throws; the outcome is rec.ipScanMode.
void ParseScanInput(const QString &text, TScanInput &rec, const QString &selectedLocalIP);
// Addresses the target covers (0 for an automatic run or an invalid one).
quint32 ScanAddressCount(const TScanInput &rec);
TBaseNetwork DetectBaseNetwork(const QString &selectedLocalIP);

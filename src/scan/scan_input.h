#pragma once

#include <QString>
#include <QStringList>

enum TIpScanMode : qint8 {
    ipsInvalid = -1,
    ipsAuto = 0,
    ipsSingle = 1,
    ipsRange = 2,
    ipsList = 3,
};

// The parsed scan target.
struct TScanInput {
    TIpScanMode ipScanMode = ipsInvalid;
    QString singleIP;   // ipsSingle: the address; ipsRange: the prefix "a.b.c."
    int IPstart = 0;    // ipsRange: first last octet
    int IPend = 0;      // ipsRange: last last octet
    QStringList IPlist; // ipsList: addresses in the order given, duplicates kept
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
TBaseNetwork DetectBaseNetwork(const QString &selectedLocalIP);

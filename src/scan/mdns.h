#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QString>

// Multicast DNS (RFC 6762) lookups of one name, used to name hosts that are
// missing from DNS and NetBIOS.

enum : quint16 { kMdnsTypeA = 1, kMdnsTypePtr = 12 };

// The query datagram: id 0, flags 0, one question (labels in code page 1250,
// type `type`, class IN with the unicast-response bit clear).
QByteArray BuildMdnsQuery(const QString &name, quint16 type);

// "d.c.b.a.in-addr.arpa" for "a.b.c.d" (parts as written); empty unless four parts.
QString ReverseName(const QString &ipv4);

// Reads one reply as a DNS message and returns the data of the first answer
// record whose owner is `askedName` (letter case ignored) and whose type is
// `askedType`: the target name for PTR (dotted), the address for A. Empty when
// the datagram holds no such record or cannot be read safely. Only the first
// 512 bytes count.
QString ParseMdnsAnswer(const QByteArray &reply, const QString &askedName, quint16 askedType);

// One exchange with the mDNS group 224.0.0.251:5353: empty when nothing usable
// answered within 1000 ms.
QString MdnsQuery(const QString &name, quint16 type);

// The same exchange with any destination (the group, or a test responder).
// The query leaves from its own ephemeral port, so responders treat it as a
// one-shot query and answer by unicast to this socket alone.
QString MdnsQueryTo(const QString &name, quint16 type, const QHostAddress &dest, quint16 port,
                    int timeoutMs = 1000);

// PTR lookup of an address with retries and an A confirmation; the cleaned
// PTR name, or empty. Blocks the calling thread (up to about 4.8 s).
QString MdnsReverseLookup(const QString &address);

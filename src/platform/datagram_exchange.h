#pragma once

#include <QByteArray>

#include <functional>

// One UDP exchange from a socket of its own on an ephemeral port (broadcast
// allowed, multicast TTL 1): sends `query` to dest:port (host order), then
// hands each datagram that arrives, cut to its first `maxSize` bytes, to
// `accept` until that returns true or `timeoutMs` has passed, however many
// datagrams keep coming. True when one was accepted.
bool DatagramExchange(const QByteArray &query, quint32 dest, quint16 port, int timeoutMs,
                      int maxSize, const std::function<bool(const QByteArray &)> &accept);

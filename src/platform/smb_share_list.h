#pragma once

#include <QList>
#include <QString>

// The kinds of share a server lists (libsmbclient's entry types).
enum class TSmbShareKind { Disk, Printer, Device, Ipc, Other };

struct TSmbShare {
    QString Name;
    TSmbShareKind Kind = TSmbShareKind::Other;
};

// Most entries taken from one server; a longer list is cut here.
constexpr int kMaxSmbShares = 4096;

// Lists the shares of the SMB server at `address` (TCP 445) as a guest,
// without user name or password; blocks for up to about `timeoutMs` per
// exchange. False when the server cannot be reached or refuses. Calls from
// several threads take turns.
bool ListSmbShares(const QString &address, int timeoutMs, QList<TSmbShare> &shares);

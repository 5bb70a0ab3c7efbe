#pragma once

#include <QtGlobal>

// One TCP connection attempt: a single SYN to target:port (addresses as
// numbers in host order), bound to `localBind` first when that is an
// address of ours (0: not bound). The connected descriptor, which the caller
// then owns, or -1 when refused, timed out or failed.
int ConnectTcp(quint32 target, quint16 port, quint32 localBind, int timeoutMs);

// Closes a descriptor that ConnectTcp gave and nobody took over.
void CloseDescriptor(int fd);

#pragma once

#include <QtGlobal>

#include <functional>

struct nlmsghdr;

// One dump request to the kernel's routing socket (rtnetlink), e.g.
// RTM_GETLINK, RTM_GETADDR or RTM_GETROUTE for `family`. Every message of the
// answer is handed to `each` in the kernel's order. False when the socket
// fails, the kernel reports an error, or the answer is not complete within a
// bounded size and time; `each` may have seen part of the answer by then.
bool NetlinkDump(quint16 requestType, quint8 family,
                 const std::function<void(const nlmsghdr *message)> &each);

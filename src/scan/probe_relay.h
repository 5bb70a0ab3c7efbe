#pragma once

#include "base/host_info.h"

#include <QObject>

#include <functional>
#include <memory>

// Carries probe records to the thread that owns a run. Every probe thread
// holds a share of it, so a record is only ever sent to an object that
// still exists; whether anyone still wants it is decided on the owner's
// thread, where Detach() is called. The relay goes with its last holder.
class TProbeRelay : public QObject {
    Q_OBJECT
public:
    using Deliver = std::function<void(const THostInfo &)>;

    // On the owner's thread, which `deliver` then runs on.
    static std::shared_ptr<TProbeRelay> Create(Deliver deliver);

    // Owner's thread: records handled from now on are dropped.
    void Detach() { m_deliver = nullptr; }
    bool Attached() const { return bool(m_deliver); }

    // From a probe thread: returns once the owner has handled the record
    // (or dropped it), so records are handled strictly one at a time.
    void Send(const THostInfo &info);
    // Owner's thread: hands a record over at the next pass of its event loop.
    void Post(const THostInfo &info);

private:
    explicit TProbeRelay(Deliver deliver) : m_deliver(std::move(deliver)) {}
    void Handle(const THostInfo &info);

    Deliver m_deliver; // owner's thread only
};

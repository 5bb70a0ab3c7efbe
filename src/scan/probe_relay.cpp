#include "scan/probe_relay.h"

#include <QMetaObject>

std::shared_ptr<TProbeRelay> TProbeRelay::Create(Deliver deliver)
{
    // The last holder may be a probe thread: the object is deleted on its own thread.
    return std::shared_ptr<TProbeRelay>(new TProbeRelay(std::move(deliver)),
                                        [](TProbeRelay *relay) { relay->deleteLater(); });
}

void TProbeRelay::Send(const THostInfo &info)
{
    QMetaObject::invokeMethod(
        this, [this, info] { Handle(info); }, Qt::BlockingQueuedConnection);
}

void TProbeRelay::Post(const THostInfo &info)
{
    QMetaObject::invokeMethod(
        this, [this, info] { Handle(info); }, Qt::QueuedConnection);
}

void TProbeRelay::Handle(const THostInfo &info)
{
    if (m_deliver) {
        // A copy: the owner may detach while it handles the record.
        const Deliver deliver = m_deliver;
        deliver(info);
    }
}

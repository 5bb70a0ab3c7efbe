#include "memory/device_store.h"

struct TDeviceStore::TData {
};

TDeviceStore::TDeviceStore() : d(new TData) {}

TDeviceStore::~TDeviceStore()
{
    Close();
    delete d;
}

bool TDeviceStore::Open(const QString &path, QString *error)
{
    m_path = path;
    if (error)
        *error = QStringLiteral("not built yet");
    return false;
}

void TDeviceStore::Close() {}

bool TDeviceStore::IsOpen() const { return false; }

bool TDeviceStore::RecordRun(const TNetworkKey &, const TRunRecord &, TRunMarks &marks, QString *)
{
    marks = {};
    return false;
}

bool TDeviceStore::PreviewMarks(const TNetworkKey &, const TRunRecord &, TRunMarks &marks, QString *)
{
    marks = {};
    return false;
}

bool TDeviceStore::SetLabel(const TNetworkKey &, const QString &, const QString &, QString *) { return false; }

bool TDeviceStore::Forget(const TNetworkKey &, const QString &, QString *) { return false; }

bool TDeviceStore::Devices(const TNetworkKey &, TDeviceHistory &history, QString *)
{
    history = {};
    return false;
}

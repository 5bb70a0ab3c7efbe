#include "memory/remember_run.h"

#include "memory/device_store.h"

TRememberResult RememberRun(const QString &file, const TNetworkKey &network, const TRunRecord &run)
{
    TRememberResult result;
    TDeviceStore store;
    if (!store.Open(file, &result.Error))
        return result;
    result.SetAside = store.SetAsideFile();
    result.Recorded = store.RecordRun(network, run, result.Marks, &result.Error);
    // A store set aside later, in the middle of the run, is told too.
    if (result.SetAside.isEmpty())
        result.SetAside = store.SetAsideFile();
    return result;
}

#pragma once

#include "memory/device_records.h"

#include <QString>

// One run remembered in one go: opens the store at `file`, records the run
// and closes it again. Safe on any thread (its own connection), so a window
// can record on a worker thread: take the run and its network on the UI
// thread (RunRecordOf, NetworkKeyOf), then call this off it.
struct TRememberResult {
    bool Recorded = false;
    TRunMarks Marks;  // empty unless recorded
    QString Error;    // for the user, names the file; empty when recorded
    QString SetAside; // where a damaged store was moved; empty: none
};

TRememberResult RememberRun(const QString &file, const TNetworkKey &network, const TRunRecord &run);

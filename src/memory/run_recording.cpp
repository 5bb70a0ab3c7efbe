#include "memory/run_recording.h"

#include "scan/scan_session.h"

TRunRecord RunRecordOf(const TScanSession &, const QString &) { return {}; }

TNetworkKey NetworkKeyOf(const TScanSession &) { return {}; }

TNetworkKey NetworkKeyOfInterface(const QString &) { return {}; }

quint32 SeenFlags(const THostRow &) { return 0; }

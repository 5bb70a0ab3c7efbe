#pragma once

#include <QString>

// Where a run stands, for the window's bar and label and the console's
// progress line. Runs of up to 254 addresses have one phase (the probes)
// and are drawn as they always were; larger runs first sweep, then probe
// the hosts that answered.
struct TScanProgress {
    enum class TPhase {
        Sweep,  // finding who is there
        Probes, // the per-host probes
    };
    TPhase Phase = TPhase::Probes;
    bool Swept = false;  // the run has a sweep (more than 254 addresses)
    int Done = 0;        // addresses swept, or records in
    int Total = 0;       // addresses to sweep, or records expected so far
    int HostsFound = 0;  // hosts that answered so far
    // Said beside the figures, e.g. that the sweep is slower without the
    // capability to send ARP itself; empty for none.
    QString Note;
};

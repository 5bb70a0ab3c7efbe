#pragma once

// What each entry of the program does before it makes its first socket:
// - the soft limit of open descriptors goes up to the hard limit, since
//   every running probe holds an event descriptor and a socket or two;
// - proxy lookup is switched off: a LAN scan never goes through a proxy,
//   and the system's lookup is slow and serialised across all threads.
void PrepareProcess();

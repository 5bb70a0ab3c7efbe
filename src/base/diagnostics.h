#pragma once

#include <QLoggingCategory>

// Diagnostics of the engine, one category per area, all silent by default.
// Switch them on with QT_LOGGING_RULES, for example
//   QT_LOGGING_RULES="vv.*.debug=true" dovevezover --scan
//   QT_LOGGING_RULES="vv.ping.debug=true;vv.arp.debug=true" dovevezover
Q_DECLARE_LOGGING_CATEGORY(lcPing)  // vv.ping: the echo method chosen, its fallbacks, each answer
Q_DECLARE_LOGGING_CATEGORY(lcArp)   // vv.arp: the ARP table read, snapshot and harvest
Q_DECLARE_LOGGING_CATEGORY(lcMdns)  // vv.mdns: queries and what their answers held
Q_DECLARE_LOGGING_CATEGORY(lcUpnp)  // vv.upnp: the SSDP search, answers and description fetches
Q_DECLARE_LOGGING_CATEGORY(lcScan)  // vv.scan: runs, probes started and records counted
Q_DECLARE_LOGGING_CATEGORY(lcReport) // vv.report: reports and scan data written and read, copies shown, the viewer

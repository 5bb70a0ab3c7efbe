#include "base/diagnostics.h"

// Debug output is off unless QT_LOGGING_RULES switches it on; warnings show.
Q_LOGGING_CATEGORY(lcPing, "vv.ping", QtWarningMsg)
Q_LOGGING_CATEGORY(lcArp, "vv.arp", QtWarningMsg)
Q_LOGGING_CATEGORY(lcMdns, "vv.mdns", QtWarningMsg)
Q_LOGGING_CATEGORY(lcUpnp, "vv.upnp", QtWarningMsg)
Q_LOGGING_CATEGORY(lcScan, "vv.scan", QtWarningMsg)
Q_LOGGING_CATEGORY(lcReport, "vv.report", QtWarningMsg)

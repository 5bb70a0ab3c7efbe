#pragma once

#include <QString>

// The TCP probes of one host, each blocking its caller with every wait
// bounded. The port is given only by tests.

// A web server answers on port 80.
bool ProbeHttp(const QString &address, const QString &localBindIP, quint16 port = 80);
// The product word of its "Server:" header; empty when there is none.
QString GetHttpServerName(const QString &address, const QString &localBindIP, quint16 port = 80);
// A Home Assistant front page answers on port 8123 (following one redirect).
bool ProbeHomeAssistant(const QString &address, const QString &localBindIP, quint16 port = 8123);

// Cuts the product word out of a "Server:" header line; empty when the line is not one.
QString ServerProductFromHeader(const QString &line);

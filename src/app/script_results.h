#pragma once

#include "app/console_options.h"
#include "reports/results_export.h"

#include <QByteArray>
#include <QString>

class TScanSession;

// The console mode's results in the forms scripts read (json, csv).

// What a finished scan ran on: its interface, target, preset, start and length.
TRunDescription ScanRunDescription(const TScanSession &session, const QString &presetName,
                                   double durationSeconds, int hiddenRandomized);

// A loaded scan data file: its name stands where a scan's range would.
TRunDescription FileRunDescription(const QString &file, int hiddenRandomized);

// The document or table for this format (empty for text, which the log's lines are).
QByteArray FormattedResults(TOutputFormat format, const TRunDescription &run,
                            const QList<THostRecord> &hosts);

// Writes the bytes to standard output as they are; false when they could
// not all be written (a closed pipe, a full disk).
bool WriteStandardOutput(const QByteArray &bytes);

/*
 * Connects the console mode to the device memory. RememberScan records a finished scan and returns
 * its marks; ConsoleMarks and ConsoleGoneText turn those marks into printout text; RunLabel and
 * RunDevices serve --label and --devices directly on the store. All of them take the file from
 * --db before the settings' file and write store troubles to the error stream passed in. The
 * printing functions return empty text unless the state is Known, so a disabled or failed store
 * drops only the marks.
 */
#include "app/console_memory.h"

#include "app/script_results.h"
#include "base/visible_text.h"
#include "memory/device_store.h"
#include "memory/memory_settings.h"
#include "memory/remember_run.h"
#include "memory/run_recording.h"
#include "scan/scan_session.h"

namespace {

// --db wins over the setting. An empty DbFile means the option was not given, since the parser
// refuses --db with an empty name.
QString StoreFile(const TConsoleOptions &options, const TMemorySettings &settings)
{
    return options.DbFile.isEmpty() ? settings.File : options.DbFile;
}

QString ShortTime(const QDateTime &t)
{
    // An invalid time prints as "-" so each line keeps all its fields.
    return t.isValid() ? t.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QStringLiteral("-");
}

QString Quoted(const QString &label)
{
    // The label goes through WithVisibleControls, as the names do, before it is put in quotes.
    return u'"' + WithVisibleControls(label) + u'"';
}

// Opens the store; a damaged file set aside is told, and so is a failure.
bool OpenStore(TDeviceStore &store, const QString &file, QTextStream &err)
{
    QString error;
    if (!store.Open(file, &error)) {
        err << error << "\n";
        return false;
    }
    if (!store.SetAsideFile().isEmpty())
        err << "The device memory " << file << " was damaged: it was moved to " << store.SetAsideFile()
            << " and a new one was started.\n";
    return true;
}

} // namespace

TConsoleMemory RememberScan(const TConsoleOptions &options, const TScanSession &session, QTextStream &err)
{
    TConsoleMemory memory;
    const TMemorySettings settings = ReadMemorySettings();
    // A stopped run saw only part of its target: remembering it would call
    // every device it never reached gone.
    if (options.NoMemory || !settings.Remember || session.LastRunStopped())
        return memory;
    const QString file = StoreFile(options, settings);
    // The preset's command-line name is recorded with the run; without a preset the name is empty.
    const TRunRecord run = RunRecordOf(session, QString::fromLatin1(options.Preset ? options.Preset->CliName : ""));
    TRememberResult result = RememberRun(file, NetworkKeyOf(session), run);
    // One message: what failed and where the file is.
    if (!result.Recorded)
        err << result.Error << "\n";
    else if (!result.SetAside.isEmpty())
        err << "The device memory " << file << " was damaged: it was moved to " << result.SetAside
            << " and a new one was started.\n";
    // Failed whenever the run was not recorded, which makes ConsoleMarks and ConsoleGoneText
    // return nothing for this scan.
    memory.State = result.Recorded ? TMemoryState::Known : TMemoryState::Failed;
    memory.Marks = std::move(result.Marks);
    return memory;
}

// Each mark starts with two spaces and they come in a fixed order: NEW, then the was-text from the
// previous address, then the quoted label. A host with no mark, or any state but Known, gives an
// empty string.
QString ConsoleMarks(const TConsoleMemory &memory, const QString &address)
{
    if (memory.State != TMemoryState::Known)
        return {};
    const THostMark *m = memory.Marks.MarkFor(address);
    if (!m)
        return {};
    QString out;
    if (m->New)
        out += QStringLiteral("  NEW");
    if (!m->PreviousAddress.isEmpty())
        out += QStringLiteral("  ") + WasText(address, m->PreviousAddress);
    if (!m->Label.isEmpty())
        out += QStringLiteral("  ") + Quoted(m->Label);
    return out;
}

QString ConsoleGoneText(const TConsoleMemory &memory)
{
    if (memory.State != TMemoryState::Known)
        return {};
    QString text = NotSeenText(int(memory.Marks.Gone.size())) + u'\n';
    for (const TGoneDevice &g : memory.Marks.Gone) {
        QString line = QStringLiteral("   ") + g.LastAddress.leftJustified(15, u' ');
        line += u' ' + (g.LastName.isEmpty() ? QStringLiteral("no host name") : WithVisibleControls(g.LastName));
        if (!g.Label.isEmpty())
            line += QStringLiteral("  ") + Quoted(g.Label);
        if (!g.MAC.isEmpty())
            line += QStringLiteral("  [") + g.MAC + u']';
        line += QStringLiteral("  last seen ") + ShortTime(g.LastSeen);
        text += line + u'\n';
    }
    return text;
}

// Opens the store, then sets or clears the label on the network found from localIP. Any failure
// prints the store's error and gives kExitFailure.
int RunLabel(const TConsoleOptions &options, const QString &localIP, QTextStream &err)
{
    TDeviceStore store;
    const TMemorySettings settings = ReadMemorySettings();
    if (!OpenStore(store, StoreFile(options, settings), err))
        return kExitFailure;
    QString error;
    if (!store.SetLabel(NetworkKeyOfInterface(localIP), options.LabelDevice, options.LabelText, &error)) {
        err << error << "\n";
        return kExitFailure;
    }
    return kExitDone;
}

// Lists the devices known on the network of localIP, in the form chosen by --format. The text form
// prints a header with the prefix and count, then one line per device.
int RunDevices(const TConsoleOptions &options, const QString &localIP, QTextStream &err)
{
    TDeviceStore store;
    const TMemorySettings settings = ReadMemorySettings();
    if (!OpenStore(store, StoreFile(options, settings), err))
        return kExitFailure;
    TDeviceHistory history;
    QString error;
    if (!store.Devices(NetworkKeyOfInterface(localIP), history, &error)) {
        err << error << "\n";
        return kExitFailure;
    }
    QByteArray out;
    switch (options.Format) {
    case TOutputFormat::Json:
        out = DevicesJson(history);
        break;
    case TOutputFormat::Csv:
        out = DevicesCsv(history);
        break;
    case TOutputFormat::Text: {
        QString text = QStringLiteral("Known devices of %1: %2\n").arg(history.Network.Prefix).arg(history.Devices.size());
        for (const TKnownDevice &d : history.Devices) {
            QString line = d.LastAddress.leftJustified(15, u' ') + u' '
                + (d.LastName.isEmpty() ? QStringLiteral("no host name") : WithVisibleControls(d.LastName));
            if (!d.Label.isEmpty())
                line += QStringLiteral("  ") + Quoted(d.Label);
            if (!d.MAC.isEmpty())
                line += QStringLiteral("  [") + d.MAC + u']';
            // Two arg calls: the two-string overload fills %1 and %2 at once, and the second call
            // then puts the run count into %3.
            line += QStringLiteral("  first seen %1  last seen %2  runs %3")
                        .arg(ShortTime(d.FirstSeen), ShortTime(d.LastSeen))
                        .arg(d.RunsSeen);
            text += line + u'\n';
        }
        out = text.toUtf8();
        break;
    }
    }
    // Even with the list read, a failed write to standard output is a failure exit, so scripts
    // never take partial output as success.
    if (!WriteStandardOutput(out)) {
        err << "The results could not be written to standard output.\n";
        return kExitFailure;
    }
    return kExitDone;
}

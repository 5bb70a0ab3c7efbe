// Writes the desktop entry and the MIME package that an installed program
// carries, from the same code that checks them at every start, so that an
// installed program finds its own records and registers nothing per user.
//
// Usage: desktop_records EXECUTABLE DATA_DIR
//   DATA_DIR/applications/dovevezover.desktop starts EXECUTABLE with a file;
//   DATA_DIR/mime/packages/dovevezover.xml names both file types.
#include "platform/file_associations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>

namespace {

bool Write(const QString &path, const QString &text)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile f(path);
    const QByteArray bytes = text.toUtf8();
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: desktop_records EXECUTABLE DATA_DIR\n");
        return 2;
    }
    const QString dir = args.at(2);
    const bool ok =
        Write(dir + QStringLiteral("/applications/") + QLatin1String(FileAssociations::kDesktopId),
              FileAssociations::DesktopEntry(args.at(1)))
        && Write(dir + QStringLiteral("/mime/packages/") + QLatin1String(FileAssociations::kMimePackageFile),
                 FileAssociations::MimePackage());
    if (!ok)
        std::fprintf(stderr, "desktop_records: cannot write below %s\n", qPrintable(dir));
    return ok ? 0 : 1;
}

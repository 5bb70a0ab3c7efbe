#include "reports/ui/report_viewer.h"

#include "base/diagnostics.h"
#include "reports/ui/report_page.h"

#include <QTimer>
#include <QWidget>

#if VV_HAVE_WEBENGINE
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QLoggingCategory>

#include <unistd.h>
#endif

namespace {

TReportPageMaker g_pageMaker = nullptr; // set: the viewer is linked in

#if VV_HAVE_WEBENGINE
// Chromium ends the whole program when it runs as root with its sandbox.
// Only then (the lab's namespaces) is the sandbox off; a user keeps it.
void AllowRootWithoutSandbox()
{
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

// The web engine reports its start (graphics set-up, switches) and
// Chromium logs its own errors on standard error: a user's terminal gets
// neither. Rules or flags a user sets still win (QT_LOGGING_RULES and the
// logging configuration files come after these rules).
void KeepEngineStartQuiet()
{
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false\n"
                                                    "qt.webenginecontext.debug=false"));
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--log-level=3");
}

void AddChromiumFlag(const char *flag)
{
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (flags.split(' ').contains(flag))
        return;
    if (!flags.isEmpty())
        flags += ' ';
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags + flag);
}

// Where the module is looked for: beside the window program (the build
// tree) and in the package's private library folder, named relative to the
// program's own folder (VV_REPORT_PAGE_DIR).
QStringList ModuleFolders()
{
    const QString own = QCoreApplication::applicationDirPath();
    QStringList folders{own};
    const QString installed = QDir::cleanPath(own + QLatin1Char('/') + QLatin1String(VV_REPORT_PAGE_DIR));
    if (installed != own)
        folders << installed;
    return folders;
}

// Qt WebEngine, loaded after the application object, asks for an OpenGL
// context shared from the start; it draws in software without one, which
// is what the viewer wants, so the request stays off the user's terminal.
QtMessageHandler g_previousHandler = nullptr;

void DropSharedContextRequest(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.contains(QLatin1String("initialized from a plugin")))
        return;
    g_previousHandler(type, context, message);
}

// The module's maker, the module loaded on the first call; null (told on
// standard error, once) when no folder has a module that loads.
TReportPageMaker LoadPageMaker()
{
    static bool tried = false;
    static TReportPageMaker maker = nullptr;
    if (tried)
        return maker;
    tried = true;
    QStringList failures;
    for (const QString &folder : ModuleFolders()) {
        const QString path = folder + QLatin1String("/" VV_REPORT_PAGE_MODULE);
        if (!QFileInfo::exists(path))
            continue;
        QLibrary module(path);
        // Every symbol now: a module that does not fit the program fails
        // here, not later in the middle of a page.
        module.setLoadHints(QLibrary::ResolveAllSymbolsHint);
        g_previousHandler = qInstallMessageHandler(DropSharedContextRequest);
        const bool loaded = module.load();
        qInstallMessageHandler(g_previousHandler);
        if (loaded)
            maker = reinterpret_cast<TReportPageMaker>(module.resolve(VV_REPORT_PAGE_MAKER));
        if (maker) {
            qCDebug(lcReport) << "viewer module" << path;
            return maker; // stays loaded for the rest of the run
        }
        failures << module.errorString();
    }
    if (failures.isEmpty())
        failures << QStringLiteral("no %1 in %2").arg(QLatin1String(VV_REPORT_PAGE_MODULE),
                                                      ModuleFolders().join(QLatin1String(", ")));
    qCWarning(lcReport).noquote() << "the report viewer cannot start (" + failures.join(QLatin1String("; "))
            + QStringLiteral("); reports go to the default browser");
    return nullptr;
}
#endif

} // namespace

TReportViewer::TReportViewer(QWidget *mainWindow) : QObject(mainWindow), m_mainWindow(mainWindow)
{
    setObjectName(QStringLiteral("ReportViewer"));
    connect(this, &TReportViewer::creationCompleted, this, [this] {
        m_creationFinished = true;
        RunWaiting();
    });
}

TReportViewer::~TReportViewer()
{
    delete m_window.data();
}

void TReportViewer::PrepareProcess()
{
#if VV_HAVE_WEBENGINE
    AllowRootWithoutSandbox();
    KeepEngineStartQuiet();
#endif
}

void TReportViewer::SetPageMaker(TReportPage *(*maker)(QWidget *mainWindow))
{
    g_pageMaker = maker;
}

bool TReportViewer::Built()
{
#if VV_HAVE_WEBENGINE
    return true;
#else
    return false;
#endif
}

void TReportViewer::CreateLater()
{
    if (m_createRequested)
        return;
    m_createRequested = true;
    QTimer::singleShot(0, this, &TReportViewer::Create);
}

void TReportViewer::WhenCreated(std::function<void()> then)
{
    if (m_creationFinished || !Built()) {
        then();
        return;
    }
    m_waiting.push_back(std::move(then));
    m_createRequested = true;
    Create();
}

void TReportViewer::ShowPageOr(const QUrl &url, std::function<void()> otherwise)
{
    WhenCreated([this, url, otherwise = std::move(otherwise)] {
        if (!ShowPage(url) && otherwise)
            otherwise();
    });
}

void TReportViewer::RunWaiting()
{
    // A waiting step may ask for more (a report, then its window to the front).
    while (!m_waiting.empty()) {
        const std::function<void()> next = std::move(m_waiting.front());
        m_waiting.erase(m_waiting.begin());
        next();
    }
}

void TReportViewer::Create()
{
    // Asked for twice (at start, and by a page before the event loop ran).
    if (m_window || m_creationFinished)
        return;
#if VV_HAVE_WEBENGINE
    // Both are read when the web engine starts, which is now. No OpenGL
    // context was shared at start (that would load the OpenGL driver into
    // every run): the engine draws in software.
    AllowRootWithoutSandbox();
    AddChromiumFlag("--disable-gpu");
    const TReportPageMaker make = g_pageMaker ? g_pageMaker : LoadPageMaker();
    if (!make) {
        emit creationCompleted(false);
        return;
    }
    TReportPage *viewer = make(m_mainWindow);
    m_window = viewer;
    viewer->SetCurrentReportPath(m_currentReportPath);
    viewer->SetOnEdgeIsReady(m_startedWithReport, m_onEdgeIsReady);
    connect(viewer, &TReportPage::creationCompleted, this, &TReportViewer::creationCompleted);
    if (viewer->CreationFinished())
        emit creationCompleted(viewer->EdgeBrowserCreated());
#else
    emit creationCompleted(false);
#endif
}

bool TReportViewer::EdgeBrowserCreated() const
{
#if VV_HAVE_WEBENGINE
    return m_window && m_window->EdgeBrowserCreated();
#else
    return false;
#endif
}

bool TReportViewer::ShowPage(const QUrl &url)
{
#if VV_HAVE_WEBENGINE
    if (!EdgeBrowserCreated())
        return false;
    m_window->Navigate(url);
    return true;
#else
    Q_UNUSED(url);
    return false;
#endif
}

void TReportViewer::SetCurrentReportPath(const QString &path)
{
    m_currentReportPath = path;
#if VV_HAVE_WEBENGINE
    if (m_window)
        m_window->SetCurrentReportPath(path);
#endif
}

void TReportViewer::SetOnEdgeIsReady(bool startedWithReport, std::function<void()> onEdgeIsReady)
{
    m_startedWithReport = startedWithReport;
    m_onEdgeIsReady = std::move(onEdgeIsReady);
#if VV_HAVE_WEBENGINE
    if (m_window)
        m_window->SetOnEdgeIsReady(m_startedWithReport, m_onEdgeIsReady);
#endif
}

QWidget *TReportViewer::Window() const
{
    return m_window.data();
}

void TReportViewer::CloseWindow()
{
#if VV_HAVE_WEBENGINE
    if (m_window && m_window->isVisible())
        m_window->close();
#endif
}

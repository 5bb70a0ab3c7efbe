#include "reports/ui/report_viewer.h"

#include "base/diagnostics.h"

#include <QTimer>
#include <QWidget>

#if VV_HAVE_WEBENGINE
#include "reports/ui/report_viewer_window.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <unistd.h>
#endif

namespace {

#if VV_HAVE_WEBENGINE
// True when OpenGL runs without a hardware driver (Mesa's llvmpipe or
// softpipe, as on Xvfb) or not at all.
bool SoftwareOpenGL()
{
    QOpenGLContext context;
    if (!context.create())
        return true;
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return true;
    const auto *renderer = reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER));
    const QString name = renderer ? QString::fromLatin1(renderer) : QString();
    context.doneCurrent();
    qCDebug(lcReport) << "OpenGL renderer:" << name;
    return name.isEmpty() || name.contains(QLatin1String("llvmpipe"), Qt::CaseInsensitive)
        || name.contains(QLatin1String("softpipe"), Qt::CaseInsensitive)
        || name.contains(QLatin1String("software"), Qt::CaseInsensitive);
}

TfrmWebBorwser *Viewer(const QPointer<QWidget> &window)
{
    return static_cast<TfrmWebBorwser *>(window.data());
}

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
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    AllowRootWithoutSandbox();
    KeepEngineStartQuiet();
#endif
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
    // Both are read when the web engine starts, which is now.
    AllowRootWithoutSandbox();
    if (SoftwareOpenGL())
        AddChromiumFlag("--disable-gpu");
    auto *viewer = new TfrmWebBorwser(m_mainWindow);
    m_window = viewer;
    viewer->CurrentReportPath = m_currentReportPath;
    viewer->StartedWithReport = m_startedWithReport;
    viewer->FOnEdgeIsReady = m_onEdgeIsReady;
    connect(viewer, &TfrmWebBorwser::creationCompleted, this, &TReportViewer::creationCompleted);
    if (viewer->CreationFinished())
        emit creationCompleted(viewer->EdgeBrowserCreated());
#else
    emit creationCompleted(false);
#endif
}

bool TReportViewer::EdgeBrowserCreated() const
{
#if VV_HAVE_WEBENGINE
    return m_window && Viewer(m_window)->EdgeBrowserCreated();
#else
    return false;
#endif
}

bool TReportViewer::ShowPage(const QUrl &url)
{
#if VV_HAVE_WEBENGINE
    if (!EdgeBrowserCreated())
        return false;
    Viewer(m_window)->Navigate(url);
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
        Viewer(m_window)->CurrentReportPath = path;
#endif
}

void TReportViewer::SetOnEdgeIsReady(bool startedWithReport, std::function<void()> onEdgeIsReady)
{
    m_startedWithReport = startedWithReport;
    m_onEdgeIsReady = std::move(onEdgeIsReady);
#if VV_HAVE_WEBENGINE
    if (m_window) {
        Viewer(m_window)->StartedWithReport = m_startedWithReport;
        Viewer(m_window)->FOnEdgeIsReady = m_onEdgeIsReady;
    }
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

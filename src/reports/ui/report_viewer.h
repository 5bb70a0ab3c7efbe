#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <vector>

class QWidget;
class TReportPage;

// The report viewer as the rest of the window sees it: whether it can show
// pages (EdgeBrowserCreated), showing one, and the report it shows. It owns
// the viewer window TfrmWebBorwser, which comes from a module loaded when
// the first page is to be shown (dovevezover-webview.so, beside the window
// program or in the package's private library folder): the web engine is
// not even linked before. Built without Qt WebEngine
// (DOVEVEZOVER_WEBVIEW=OFF), or when the module cannot be loaded, there is
// no window and it never can: reports and host pages then go to the
// default browser.
class TReportViewer : public QObject {
    Q_OBJECT
public:
    explicit TReportViewer(QWidget *mainWindow);
    ~TReportViewer() override;

    // The web view's process settings, before the application object exists.
    // Chromium's sandbox cannot run as root, so it is switched off then only
    // (the lab's namespaces); a user keeps it.
    static void PrepareProcess();
    // Makes the viewer window with `maker` instead of the module's (a
    // program that links the viewer in, such as a test); null: the module.
    static void SetPageMaker(TReportPage *(*maker)(QWidget *mainWindow));
    // The program was built with the web view.
    static bool Built();

    // Creates the viewer window, hidden, from the event loop (a run started
    // with a report, whose window shows first). Only the first request
    // creates it. The engine draws in software: it loads after the
    // application object, which thus shares no OpenGL context with it.
    void CreateLater();
    // Runs `then` once the web view's start has ended, at once when it has;
    // the viewer is created now when nothing has asked for it yet. The web
    // engine (its memory, its helper processes) thus starts only when a page
    // is to be shown. Without a web view `then` runs at once.
    void WhenCreated(std::function<void()> then);
    // Shows the page in the viewer, creating it first when needed, or calls
    // `otherwise` when the viewer cannot show pages.
    void ShowPageOr(const QUrl &url, std::function<void()> otherwise);

    // The web view has started; false before, and for the whole run when it
    // could not start or the program has none.
    bool EdgeBrowserCreated() const;
    // Navigates the viewer to the address and shows it (not modal); false,
    // doing nothing, when it cannot show pages (also while it starts).
    bool ShowPage(const QUrl &url);

    // The report shown last (the viewer's address field shows it for local pages).
    void SetCurrentReportPath(const QString &path);
    QString CurrentReportPath() const { return m_currentReportPath; }

    // Called once after the first successful page load when the program was
    // started with a report (FOnEdgeIsReady).
    void SetOnEdgeIsReady(bool startedWithReport, std::function<void()> onEdgeIsReady);

    // The viewer window; null before it is created and without a web view.
    QWidget *Window() const;
    // The program closes: the viewer closes too (saving its place and options).
    void CloseWindow();

signals:
    // The web view's start has ended, successfully or not.
    void creationCompleted(bool available);

private:
    void Create();
    void RunWaiting();

    QWidget *m_mainWindow;
    QPointer<TReportPage> m_window; // the TfrmWebBorwser
    bool m_createRequested = false;
    bool m_creationFinished = false;
    std::vector<std::function<void()>> m_waiting; // for the end of the start
    QString m_currentReportPath;
    bool m_startedWithReport = false;
    std::function<void()> m_onEdgeIsReady;
};

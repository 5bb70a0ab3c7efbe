#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>

// The viewer window as TReportViewer drives it. The window itself (Qt
// WebEngine) lives in a module of its own, loaded when the first page is to
// be shown, so that a window that never shows a report never loads the web
// engine, Qt Quick or OpenGL.
class TReportPage : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // The web view reported a successful start; false while it starts, and
    // for the rest of the run when it failed.
    virtual bool EdgeBrowserCreated() const = 0;
    // The start has ended either way.
    virtual bool CreationFinished() const = 0;
    // Navigates to the address and shows the window (not modal).
    virtual void Navigate(const QUrl &url) = 0;
    // The report shown last (the address field shows it for local pages).
    virtual void SetCurrentReportPath(const QString &path) = 0;
    // Started with a report: `onEdgeIsReady` runs once, after the first
    // successful page load.
    virtual void SetOnEdgeIsReady(bool startedWithReport, std::function<void()> onEdgeIsReady) = 0;

signals:
    // The web view's start has ended, successfully or not.
    void creationCompleted(bool ok);
};

// Makes the viewer window (hidden, its web view starting).
using TReportPageMaker = TReportPage *(*)(QWidget *mainWindow);

// The module's one entry point, looked up by this name.
#define VV_REPORT_PAGE_MAKER "vvMakeReportPage"
// The module's file name.
#define VV_REPORT_PAGE_MODULE "dovevezover-webview.so"

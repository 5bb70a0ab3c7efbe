// The window program: started by `dovevezover` with the user's command line.
#include "app/program_name.h"
#include "app/ui/main_window.h"
#include "net/share_browser.h"
#include "platform/file_associations.h"
#include "platform/process_setup.h"
#include "platform/termination_signals.h"
#include "reports/hand_off.h"
#include "reports/one_instance.h"
#include "reports/ui/report_viewer.h"

#include <QApplication>
#include <QProxyStyle>
#include <QSessionManager>
#include <QStyleFactory>
#include <QTimer>

namespace {

// The application's hint timing: 500 ms before a hint shows, 100 ms between
// neighbouring controls.
class TAppStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_ToolTip_WakeUpDelay)
            return 500;
        if (hint == SH_ToolTip_FallAsleepDelay)
            return 100;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

int main(int argc, char *argv[])
{
    TReportViewer::PrepareProcess();
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(ProgramName());
    PrepareProcess();
    QApplication::setStyle(new TAppStyle(QStyleFactory::create(QStringLiteral("Fusion"))));

    // A copy started while the program runs gives its file to the running
    // instance, which comes to the front, and ends here.
    TZtOneInstance instance;
    if (HandOverToRunningInstance(instance, QCoreApplication::arguments()))
        return 0;
    TForm1 form;
    form.AttachOneInstance(&instance);
    // The session manager asks for the data at checkpoints as well as at
    // log-off, so that only saves; its end of the application, like a
    // termination signal, closes at once (TForm1::eventFilter), settings and
    // window place saved.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &form,
                     [&form](QSessionManager &) { form.SaveSessionState(); });
    TTerminationWatcher watcher;
    QObject::connect(&watcher, &TTerminationWatcher::terminationRequested, &form,
                     [&form](int) { form.EndSessionClose(); });

    form.show();
    // The desktop opens reports and scan data files with this program; a
    // moved program registers again. An installed one finds the system's
    // records and writes nothing. Checked once the window is up: writing the
    // records refreshes the desktop's databases, which takes a while.
    QTimer::singleShot(0, &form, [] { FileAssociations::RegisterWhenMissing(LauncherPath()); });
    const int rc = app.exec();
    // An abandoned share listing may still be inside the SMB library; it
    // ends by its own time-out, and the library must not be torn down under it.
    WaitForShareAttempts(3000);
    return rc;
}

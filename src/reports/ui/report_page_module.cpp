// The report viewer's module: the one entry point the window program looks
// up when it first shows a page. Everything else the viewer uses it takes
// from the program that loads it.
#include "reports/ui/report_viewer_window.h"

extern "C" Q_DECL_EXPORT TReportPage *vvMakeReportPage(QWidget *mainWindow)
{
    return new TfrmWebBorwser(mainWindow);
}

/*
 * Tests the placement helpers in two parts. KeepRectOnScreen is checked as a pure function through
 * a data table: it takes a window rectangle, the work area nearest to it and the primary screen's
 * full bounds, and returns the top-left corner to use. KeepFormOnScreen and SetWindowTopmost are
 * then checked on real widgets over the offscreen screens.
 */
#include "widgets/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QtTest>

class TestWindowPlacement : public QObject {
    Q_OBJECT
private slots:
    void keepRectOnScreen_data()
    {
        QTest::addColumn<QRect>("window");
        QTest::addColumn<QRect>("workArea");
        QTest::addColumn<QRect>("primary");
        QTest::addColumn<QPoint>("expected");

        // A 1920x1080 monitor with a 40 px task bar at the bottom.
        const QRect primary(0, 0, 1920, 1080);
        // The work area is the monitor less the task bar, so bottom clamping uses 1040 while
        // centring uses the full 1080.
        const QRect work(0, 0, 1920, 1040);
        QTest::newRow("inside stays") << QRect(100, 100, 720, 600) << work << primary << QPoint(100, 100);
        QTest::newRow("exactly filling the work area") << work << work << primary << QPoint(0, 0);
        // The right edge 1500 + 720 = 2220 passes 1920, so x becomes 1920 - 720 = 1200 and y is
        // untouched.
        QTest::newRow("over the right edge: left just enough")
            << QRect(1500, 100, 720, 600) << work << primary << QPoint(1200, 100);
        QTest::newRow("over the left edge") << QRect(-200, 100, 720, 600) << work << primary << QPoint(0, 100);
        QTest::newRow("above the top") << QRect(300, -50, 720, 600) << work << primary << QPoint(300, 0);
        // The bottom 700 + 600 = 1300 passes the 1040 work area, so y becomes 1040 - 600 = 440.
        QTest::newRow("under the task bar") << QRect(300, 700, 720, 600) << work << primary << QPoint(300, 440);
        QTest::newRow("past a corner: both axes")
            << QRect(1800, 1000, 720, 600) << work << primary << QPoint(1200, 440);
        // Bigger than the work area: the left/top edge wins.
        QTest::newRow("wider than the work area")
            << QRect(-10, 10, 2000, 600) << work << primary << QPoint(0, 10);
        // On a monitor that is gone: no overlap with the nearest work area.
        QTest::newRow("screen no longer exists: centred on primary's full bounds")
            << QRect(2500, 300, 720, 600) << work << primary << QPoint(600, 240);
        // Touching at x 1920 shares no pixel with the work area, so it counts as off-screen and is
        // centred on the primary: (1920 - 720) / 2 = 600 and (1080 - 600) / 2 = 240.
        QTest::newRow("edge touching only: no overlap")
            << QRect(1920, 100, 720, 600) << work << primary << QPoint(600, 240);
        // A second monitor to the left of the primary one.
        QTest::newRow("secondary monitor at negative x")
            << QRect(-1000, 900, 720, 600) << QRect(-1280, 0, 1280, 1024) << primary << QPoint(-1000, 424);
        // Centring starts from the primary's own origin: 100 + (800 - 400) / 2 = 300 and 50 + (600
        // - 300) / 2 = 200.
        QTest::newRow("primary not at the origin")
            << QRect(5000, 5000, 400, 300) << work << QRect(100, 50, 800, 600) << QPoint(300, 200);
    }
    void keepRectOnScreen()
    {
        QFETCH(QRect, window);
        QFETCH(QRect, workArea);
        QFETCH(QRect, primary);
        QFETCH(QPoint, expected);
        QCOMPARE(KeepRectOnScreen(window, workArea, primary), expected);
    }

    // Over the real (offscreen) screens: a window far away comes back
    // centred on the primary screen.
    void keepFormOnScreenLive()
    {
        QWidget w;
        w.resize(300, 200);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // Moved far past the bottom-right corner, the frame overlaps no screen, so it is centred
        // by its frame size on the primary's full geometry.
        w.move(screen.right() + 5000, screen.bottom() + 5000);
        KeepFormOnScreen(&w);
        const QRect f = w.frameGeometry();
        QCOMPARE(f.left(), screen.x() + (screen.width() - f.width()) / 2);
        QCOMPARE(f.top(), screen.y() + (screen.height() - f.height()) / 2);

        const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
        // Here the frame is 40 px past the work area's right edge but still overlaps it, so it is
        // only pulled left.
        w.move(work.x() + work.width() - f.width() + 40, work.y() + 10);
        KeepFormOnScreen(&w);
        // QRect::right() is inclusive on both rectangles, so equal rights mean the frame ends
        // exactly at the work area's edge.
        QCOMPARE(w.frameGeometry().right(), work.right());
    }

    void setWindowTopmostKeepsPlace()
    {
        QWidget w;
        w.setGeometry(120, 130, 320, 240);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QRect before = w.geometry();
        // Changing window flags on a shown widget hides it in Qt, so each call is checked to leave
        // the window visible and at the same geometry.
        SetWindowTopmost(&w, true, false);
        QVERIFY(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(w.isVisible());
        QCOMPARE(w.geometry(), before);
        SetWindowTopmost(&w, false, true);
        QVERIFY(!w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(w.isVisible());
        QCOMPARE(w.geometry(), before);

        // A widget that was never shown gets the flag but stays hidden.
        QWidget hidden;
        SetWindowTopmost(&hidden, true, false);
        QVERIFY(!hidden.isVisible());
        QVERIFY(hidden.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    }
};

QTEST_MAIN(TestWindowPlacement)
#include "tst_window_placement.moc"

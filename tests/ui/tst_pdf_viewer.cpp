#include "app_startup.h"
#include "locale_provider.h"
#include "pdf_viewer_controller.h"
#include "providers/font_size_provider.h"
#include "root_window.h"
#include "test_env.h"
#include "test_media.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(VelorinPlugin)

using namespace Qt::StringLiterals;

namespace {
QQuickItem *item(QQuickItem *root, const QString &name)
{
    for (QQuickItem *child : root->childItems()) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem *found = item(child, name))
            return found;
    }
    return nullptr;
}
} // namespace

// The PDF screen: it opens fitted to the width, tells the page in view,
// zooms by its buttons, Ctrl+Plus/Minus/0 and Ctrl+wheel (leaving the
// program's text size alone), and goes by page with PageUp/PageDown.
class TestPdfViewer : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    QTemporaryDir media;
    QString pdf;
    QQmlApplicationEngine *engine = nullptr;
    QQuickWindow *window = nullptr;

    // The screen with the five-page document, fitted and laid out.
    QQuickItem *openDocument()
    {
        QQuickItem *page = RootWindow::showScreen(
            window, u"qrc:/qt/qml/Velorin/PdfViewerWidget.qml"_s, {{u"file"_s, pdf}});
        if (!page)
            return nullptr;
        [&] {
            QTRY_VERIFY(page->property("pages").value<QQuickItem *>());
            // The keys act on a document that is in, its pages laid out (a
            // view given them later goes back to the first).
            auto *c = qobject_cast<PdfViewerController *>(page->property("controller").value<QObject *>());
            QTRY_COMPARE(c->status(), PdfViewerController::Ready);
            QTRY_VERIFY(c->pageCount() > 0);
            QTRY_COMPARE(pages(page)->property("rows").toInt(), c->pageCount());
            QTRY_VERIFY(page->hasActiveFocus());
            // Fitted: the widest page fills the width less its margins.
            QTRY_COMPARE(scale(page), fitted(page));
        }();
        return page;
    }
    static double scale(QQuickItem *page) { return page->property("zoomScale").toDouble(); }
    static double fitted(QQuickItem *page)
    {
        auto *c = qobject_cast<PdfViewerController *>(page->property("controller").value<QObject *>());
        return c->fitScale(page->property("view").value<QQuickItem *>()->width());
    }
    static QQuickItem *pages(QQuickItem *page) { return page->property("pages").value<QQuickItem *>(); }
    static int currentPage(QQuickItem *page) { return page->property("currentPage").toInt(); }
    QString pageLabel(QQuickItem *page)
    {
        QQuickItem *label = item(page, u"pdfPageLabel"_s);
        return label ? label->property("text").toString() : QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(media.isValid());
        AppStartup::prepare();
        pdf = TestMedia::pdf(media.path(), 5);
        QVERIFY(!pdf.isEmpty());
        engine = new QQmlApplicationEngine(this);
        window = RootWindow::open(*engine, {1000, 700});
        QVERIFY(window);
    }
    void init()
    {
        env = std::make_unique<TestEnv>();
        LocaleProvider::instance()->setLocale(u"en"_s);
    }
    void cleanup() { env.reset(); }

    // The measures the screen pages and zooms by.
    void measures()
    {
        PdfViewerController c;
        c.setPageHeights({100, 200, 100}, 50);
        QCOMPARE(c.fitScale(50 + 48), 1.0);
        QCOMPARE(c.fitScale(100 + 48), 2.0);
        QCOMPARE(c.fitScale(10), 1.0); // no room: as it is
        QCOMPARE(c.fitScale(100000), PdfViewerController::kMaxScale);
        QCOMPARE(c.steppedScale(1, 1), 1.25);
        QCOMPARE(c.steppedScale(1.25, -1), 1.0);
        QCOMPARE(c.steppedScale(7.9, 1), PdfViewerController::kMaxScale);
        QCOMPARE(c.steppedScale(0.26, -1), PdfViewerController::kMinScale);
        // Tops at 0, 210, 620 (scale 2, spacing 10).
        QCOMPARE(c.pageTop(1, 2, 10), 210.0);
        QCOMPARE(c.pageTop(2, 2, 10), 620.0);
        QCOMPARE(c.pageAt(0, 2, 10), 0);
        QCOMPARE(c.pageAt(209, 2, 10), 0);
        QCOMPARE(c.pageAt(210, 2, 10), 1);
        QCOMPARE(c.pageAt(5000, 2, 10), 2);
        QCOMPARE(c.pageStep(0, 1, 2, 10), 210.0);
        QCOMPARE(c.pageStep(300, 1, 2, 10), 620.0); // inside page 2
        QCOMPARE(c.pageStep(620, 1, 2, 10), 620.0); // the last page stays
        QCOMPARE(c.pageStep(300, -1, 2, 10), 210.0); // back to the top of the page in view
        QCOMPARE(c.pageStep(210, -1, 2, 10), 0.0); // already there: the page before
        QCOMPARE(c.pageStep(0, -1, 2, 10), 0.0);
        // Zooming about a point: scale 2 to 4, columns 300 then 500 wide,
        // pages centred. 10 px right of the middle goes to 20 px right of
        // the new middle; 50 px into page 1 (top 210) goes to 100 px into
        // it (top 410); a point in the gap holds to the page's bottom edge.
        QCOMPARE(c.zoomedPoint({160, 260}, 2, 4, 10, 300, 500), QPointF(270, 510));
        QCOMPARE(c.zoomedPoint({150, 0}, 2, 4, 10, 300, 500), QPointF(250, 0));
        QCOMPARE(c.zoomedPoint({100, 205}, 2, 1, 10, 300, 300), QPointF(125, 100));
        QCOMPARE(c.zoomedPoint({150, 620}, 2, 2, 10, 300, 300), QPointF(150, 620));
        PdfViewerController none;
        QCOMPARE(none.fitScale(500), 1.0);
        QCOMPARE(none.pageStep(100, 1, 1, 6), 0.0);
    }

    // Opened fitted to the width, on page 1 of 5.
    void opensFittedWithThePageCount()
    {
        QQuickItem *page = openDocument();
        QVERIFY(page);
        QVERIFY(scale(page) > 1); // an A4-like page in a 1000 px window
        QCOMPARE(currentPage(page), 0);
        QCOMPARE(pageLabel(page), u"Page 1 of 5"_s);
        LocaleProvider::instance()->setLocale(u"fa"_s);
        QCOMPARE(pageLabel(page), u"صفحهٔ 1 از 5"_s);
    }

    // Each key (and each button) as it should act, from a known start.
    void keys_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("startPage");
        QTest::addColumn<QString>("zoomed"); // "in", "out", "fit" or "same"
        QTest::addColumn<int>("expectedPage"); // -1: not looked at
        QTest::newRow("Ctrl+Plus") << "Ctrl+Plus" << 0 << "in" << -1;
        QTest::newRow("Ctrl+=") << "Ctrl+=" << 0 << "in" << -1;
        QTest::newRow("Ctrl+Minus") << "Ctrl+Minus" << 0 << "out" << -1;
        QTest::newRow("Ctrl+0") << "Ctrl+0" << 0 << "fit" << -1;
        QTest::newRow("Ctrl+wheel up") << "Ctrl+wheel-up" << 0 << "in" << -1;
        QTest::newRow("Ctrl+wheel down") << "Ctrl+wheel-down" << 0 << "out" << -1;
        QTest::newRow("zoom in button") << "pdfZoomIn" << 0 << "in" << -1;
        QTest::newRow("zoom out button") << "pdfZoomOut" << 0 << "out" << -1;
        QTest::newRow("fit button") << "pdfFitWidth" << 0 << "fit" << -1;
        QTest::newRow("PageDown") << "PageDown" << 0 << "same" << 1;
        QTest::newRow("PageDown twice") << "PageDown PageDown" << 0 << "same" << 2;
        QTest::newRow("PageUp") << "PageUp" << 3 << "same" << 2;
        QTest::newRow("PageUp on the first") << "PageUp" << 0 << "same" << 0;
        QTest::newRow("PageDown on the last") << "PageDown" << 4 << "same" << 4;
        QTest::newRow("End") << "End" << 0 << "same" << 4;
        QTest::newRow("Home") << "Home" << 3 << "same" << 0;
    }
    void keys()
    {
        QFETCH(QString, input);
        QFETCH(int, startPage);
        QFETCH(QString, zoomed);
        QFETCH(int, expectedPage);
        QQuickItem *page = openDocument();
        QVERIFY(page);
        const double fit = scale(page);
        // Zoomed in once first, so that "fit" and "out" have somewhere to go.
        if (zoomed == u"fit") {
            QTest::keyClick(window, Qt::Key_Plus, Qt::ControlModifier);
            QTRY_VERIFY(scale(page) > fit);
        }
        const double before = scale(page);
        auto *c = qobject_cast<PdfViewerController *>(page->property("controller").value<QObject *>());
        QQuickItem *list = pages(page);
        if (startPage > 0) {
            list->setProperty("contentY",
                list->property("originY").toDouble()
                    + c->pageTop(startPage, before, list->property("rowSpacing").toDouble()));
            QTRY_COMPARE(currentPage(page), startPage);
        }
        const double textSize = FontSizeProvider::instance()->fontSize();

        for (const QString &step : input.split(u' ')) {
            if (step == u"Ctrl+Plus")
                QTest::keyClick(window, Qt::Key_Plus, Qt::ControlModifier);
            else if (step == u"Ctrl+=")
                QTest::keyClick(window, Qt::Key_Equal, Qt::ControlModifier);
            else if (step == u"Ctrl+Minus")
                QTest::keyClick(window, Qt::Key_Minus, Qt::ControlModifier);
            else if (step == u"Ctrl+0")
                QTest::keyClick(window, Qt::Key_0, Qt::ControlModifier);
            else if (step == u"PageDown")
                QTest::keyClick(window, Qt::Key_PageDown);
            else if (step == u"PageUp")
                QTest::keyClick(window, Qt::Key_PageUp);
            else if (step == u"Home")
                QTest::keyClick(window, Qt::Key_Home);
            else if (step == u"End")
                QTest::keyClick(window, Qt::Key_End);
            else if (step.startsWith(u"Ctrl+wheel")) {
                const QPoint at(window->width() / 2, window->height() / 2);
                QWheelEvent wheel(at, window->mapToGlobal(at), QPoint(),
                    QPoint(0, step.endsWith(u"up") ? 120 : -120), Qt::NoButton, Qt::ControlModifier,
                    Qt::NoScrollPhase, false);
                QGuiApplication::sendEvent(window, &wheel);
            } else {
                QQuickItem *button = item(page, step);
                QVERIFY2(button, qPrintable(step));
                QVERIFY(button->isVisible() && button->isEnabled());
                QMetaObject::invokeMethod(button, "clicked");
            }
        }

        if (zoomed == u"in")
            QTRY_COMPARE(scale(page), c->steppedScale(before, 1));
        else if (zoomed == u"out")
            QTRY_COMPARE(scale(page), c->steppedScale(before, -1));
        else if (zoomed == u"fit")
            QTRY_COMPARE(scale(page), fit);
        else
            QCOMPARE(scale(page), before);
        if (expectedPage >= 0) {
            QTRY_COMPARE(currentPage(page), expectedPage);
            QCOMPARE(pageLabel(page), u"Page %1 of 5"_s.arg(expectedPage + 1));
        }
        // The keys stay with the document: the screen is still there, and
        // the program's text size did not move.
        QCOMPARE(RootWindow::currentScreen(window), page);
        QCOMPARE(FontSizeProvider::instance()->fontSize(), textSize);
    }

    // The wheel alone scrolls the pages and leaves the zoom.
    void plainWheelScrolls()
    {
        QQuickItem *page = openDocument();
        QVERIFY(page);
        const double before = scale(page);
        const double top = pages(page)->property("contentY").toDouble();
        const QPoint at(window->width() / 2, window->height() / 2);
        QWheelEvent wheel(at, window->mapToGlobal(at), QPoint(), QPoint(0, -360), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QGuiApplication::sendEvent(window, &wheel);
        QTRY_VERIFY(pages(page)->property("contentY").toDouble() > top);
        QCOMPARE(scale(page), before);
    }

    // Ctrl+wheel zooms about the pointer: the point of the page under it
    // stays under it, in and out, wherever the pointer is.
    void ctrlWheelKeepsThePointUnderThePointer_data()
    {
        QTest::addColumn<QPointF>("at"); // fraction of the window
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("startPage");
        QTest::newRow("in, upper left") << QPointF(0.25, 0.3) << 1 << 0;
        QTest::newRow("in, lower right, page 3") << QPointF(0.8, 0.8) << 1 << 2;
        QTest::newRow("out, upper right, page 2") << QPointF(0.7, 0.3) << -1 << 1;
        QTest::newRow("in twice, middle") << QPointF(0.5, 0.5) << 2 << 1;
    }
    void ctrlWheelKeepsThePointUnderThePointer()
    {
        QFETCH(QPointF, at);
        QFETCH(int, direction);
        QFETCH(int, startPage);
        QQuickItem *page = openDocument();
        QVERIFY(page);
        auto *c = qobject_cast<PdfViewerController *>(page->property("controller").value<QObject *>());
        QQuickItem *list = pages(page);
        if (direction < 0) { // room to zoom out
            const double fit = scale(page);
            QTest::keyClick(window, Qt::Key_Plus, Qt::ControlModifier);
            QTest::keyClick(window, Qt::Key_Plus, Qt::ControlModifier);
            QTRY_COMPARE(scale(page), c->steppedScale(c->steppedScale(fit, 1), 1));
        }
        const double from = scale(page);
        // 40 px into the page, and in the middle across, so that the point
        // can stay in either direction (at an edge the view cannot scroll
        // further); placed again until the view has settled at that scale.
        auto wanted = [&] {
            return QPointF(list->property("originX").toDouble()
                    + (list->property("contentWidth").toDouble() - list->width()) / 2,
                list->property("originY").toDouble()
                    + c->pageTop(startPage, from, list->property("rowSpacing").toDouble()) + 40);
        };
        auto placed = [&] {
            const QPointF want = wanted();
            const bool there = qAbs(list->property("contentX").toDouble() - want.x()) < 0.5
                && qAbs(list->property("contentY").toDouble() - want.y()) < 0.5;
            list->setProperty("contentX", want.x());
            list->setProperty("contentY", want.y());
            QTest::qWait(20);
            return there;
        };
        QTRY_VERIFY(placed() && placed());
        QCOMPARE(currentPage(page), startPage);
        const QPoint pointer(int(window->width() * at.x()), int(window->height() * at.y()));
        // The document's point under the pointer: page and place in points.
        // (As the view has laid it out: the cell under the pointer.)
        auto underPointer = [&]() -> std::pair<int, QPointF> {
            QPoint cell(-1, -1);
            QQuickItem *holder = nullptr;
            QMetaObject::invokeMethod(list, "cellAtPos", Q_RETURN_ARG(QPoint, cell),
                Q_ARG(QPointF, list->mapFromScene(pointer)), Q_ARG(bool, false));
            QMetaObject::invokeMethod(
                list, "itemAtCell", Q_RETURN_ARG(QQuickItem *, holder), Q_ARG(QPoint, cell));
            if (!holder)
                return {-1, {}};
            QList<QQuickItem *> todo{holder};
            while (!todo.isEmpty()) {
                QQuickItem *i = todo.takeLast();
                todo += i->childItems();
                if (i->inherits("QQuickPdfPageImage"))
                    return {cell.y(), i->mapFromScene(pointer) / scale(page)};
            }
            return {-1, {}};
        };
        QTRY_VERIFY(underPointer().first >= 0);
        const auto [pageBefore, pointBefore] = underPointer();
        const int steps = std::abs(direction);
        double expected = from;
        for (int i = 0; i < steps; ++i) {
            QWheelEvent wheel(pointer, window->mapToGlobal(pointer), QPoint(),
                QPoint(0, direction > 0 ? 120 : -120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase,
                false);
            QGuiApplication::sendEvent(window, &wheel);
            expected = c->steppedScale(expected, direction > 0 ? 1 : -1);
            QTRY_COMPARE(scale(page), expected);
        }
        // Within a pixel on screen.
        const double tolerance = 1.5 / expected;
        QTRY_VERIFY2(underPointer().first == pageBefore
                && (underPointer().second - pointBefore).manhattanLength() < 2 * tolerance,
            qPrintable(u"page %1 at (%2, %3) pt, was page %4 at (%5, %6) pt"_s.arg(underPointer().first)
                           .arg(underPointer().second.x())
                           .arg(underPointer().second.y())
                           .arg(pageBefore)
                           .arg(pointBefore.x())
                           .arg(pointBefore.y())));
    }

    // A zoom by hand stops the fitting; a wider window then keeps the
    // scale. Fitted, the document follows the window.
    void fittingFollowsTheWindow()
    {
        QQuickItem *page = openDocument();
        QVERIFY(page);
        const double fit = scale(page);
        window->resize(700, 700);
        QTRY_VERIFY(scale(page) < fit);
        QTRY_COMPARE(scale(page), fitted(page));
        QTest::keyClick(window, Qt::Key_Plus, Qt::ControlModifier);
        const double zoomed = scale(page);
        window->resize(1000, 700);
        QTest::qWait(100);
        QCOMPARE(scale(page), zoomed);
    }
};

QTEST_MAIN(TestPdfViewer)
#include "tst_pdf_viewer.moc"

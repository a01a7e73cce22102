#include "helper/app_error.h"
#include "helper/when_finished.h"

#include <QPromise>
#include <QtConcurrent>
#include <QtTest>
#include <memory>

// Continuations bound to a receiver: run on its thread with the value or
// the failure, and never once the receiver is gone.
class TestWhenFinished : public QObject
{
    Q_OBJECT

private slots:
    void outcome_data()
    {
        QTest::addColumn<int>("kind"); // 0 value, 1 AppError, 2 std::exception, 3 canceled
        QTest::addColumn<QString>("expectedValue");
        QTest::addColumn<QString>("expectedFailure");
        QTest::newRow("value") << 0 << QStringLiteral("42") << QString();
        QTest::newRow("app error") << 1 << QString() << QStringLiteral("Book not found");
        QTest::newRow("other exception") << 2 << QString() << QStringLiteral("bad input");
        QTest::newRow("canceled") << 3 << QString() << QStringLiteral("Canceled");
    }
    void outcome()
    {
        QFETCH(int, kind);
        QFETCH(QString, expectedValue);
        QFETCH(QString, expectedFailure);
        QPromise<int> promise;
        promise.start();
        QObject receiver;
        QString value, failure;
        Qt::HANDLE valueThread = nullptr;
        whenFinished(
            &receiver, promise.future(),
            [&](int v) {
                value = QString::number(v);
                valueThread = QThread::currentThreadId();
            },
            [&](const QString &message) { failure = message; });
        // Finished from another thread, like the database worker does.
        QThread *worker = QThread::create([&] {
            if (kind == 0)
                promise.addResult(42);
            else if (kind == 1)
                promise.setException(AppError(QStringLiteral("Book not found")));
            else if (kind == 2)
                promise.setException(std::make_exception_ptr(std::runtime_error("bad input")));
            else
                promise.future().cancel();
            promise.finish();
        });
        worker->start();
        QVERIFY(worker->wait(10000));
        delete worker;
        QTRY_VERIFY(!value.isEmpty() || !failure.isEmpty());
        QCOMPARE(value, expectedValue);
        QCOMPARE(failure, expectedFailure);
        if (kind == 0)
            QCOMPARE(valueThread, QThread::currentThreadId());
    }

    void throwingValueHandlerReachesFailureHandler()
    {
        QObject receiver;
        QString failure;
        bool ran = false;
        whenFinished(
            &receiver, QtFuture::makeReadyFuture(),
            [&] {
                ran = true;
                throw AppError(QStringLiteral("Could not apply"));
            },
            [&](const QString &message) { failure = message; });
        QTRY_COMPARE(failure, QStringLiteral("Could not apply"));
        QVERIFY(ran);
    }

    // The receiver is destroyed while the work is still running: neither
    // handler may run when the work ends later.
    void droppedWhenReceiverIsGone_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("value") << false;
        QTest::newRow("failure") << true;
    }
    void droppedWhenReceiverIsGone()
    {
        QFETCH(bool, fails);
        QSemaphore release;
        QFuture<int> work = QtConcurrent::run([&release, fails] {
            release.acquire();
            if (fails)
                throw AppError(QStringLiteral("late"));
            return 7;
        });
        int calls = 0;
        auto receiver = std::make_unique<QObject>();
        whenFinished(
            receiver.get(), work, [&calls](int) { ++calls; }, [&calls] { ++calls; });
        receiver.reset();
        release.release();
        try {
            work.waitForFinished();
        } catch (const AppError &) {
            // the failing row: the failure is the receiver's, not ours
        }
        // A handler of a dropped continuation would be posted by now.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(calls, 0);

        // The same flow with the receiver alive does call back.
        QObject alive;
        QFuture<int> second = QtConcurrent::run([] { return 8; });
        whenFinished(
            &alive, second, [&calls](int) { ++calls; }, [&calls] { ++calls; });
        QTRY_COMPARE(calls, 1);
    }
};

QTEST_GUILESS_MAIN(TestWhenFinished)
#include "tst_when_finished.moc"

// erp-host refuses what it cannot use with a clear message and a non-zero exit.

#include <QProcess>
#include <QTest>

#include "tests/support/FixtureDatabase.h"

class TestHost : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<testsupport::FixtureDatabase> m_db;

private Q_SLOTS:
    void initTestCase() { m_db = std::make_unique<testsupport::FixtureDatabase>(); }
    void cleanupTestCase() { m_db.reset(); }

    void refusesWhatItCannotUse_data()
    {
        // "@DB" stands for an existing database file.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown option") << QStringList{"--db", "@DB", "--frobnicate"} << 2 << "Unknown option 'frobnicate'";
        QTest::newRow("no database") << QStringList{"--user", "COMPRADOR"} << 2 << "missing --db FILE";
        QTest::newRow("option without its value") << QStringList{"--db"} << 2 << "Missing value after '--db'";
        QTest::newRow("param without NAME=VALUE") << QStringList{"--db", "@DB", "--param", "LANGUAGE"} << 2
                                                  << "--param needs NAME=VALUE";
        QTest::newRow("modal and non-modal") << QStringList{"--db", "@DB", "--modal", "--non-modal"} << 2
                                             << "--modal and --non-modal exclude each other";
        QTest::newRow("user name with a line break") << QStringList{"--db", "@DB", "--user", "X\nDRIVER=QPSQL"} << 2
                                                     << "--user must be a single line";
        QTest::newRow("extra argument") << QStringList{"--db", "@DB", "demo"} << 2 << "unexpected argument 'demo'";
        QTest::newRow("missing database file") << QStringList{"--db", "/nonexistent/demo.db"} << 1
                                               << "database file '/nonexistent/demo.db' not found";
        QTest::newRow("library that cannot be loaded")
            << QStringList{"--db", "@DB", "--library", "/nonexistent/libsolicitacao_compra.so"} << 1
            << "cannot load the module library";
        QTest::newRow("library without the exports")
            << QStringList{"--db", "@DB", "--library", ENGINE_LIBRARY_PATH} << 1 << "exports missing";
        QTest::newRow("connection of another engine session")
            << QStringList{"--db", "@DB", "--engine-session", "Outra"} << 1 << "Database handle owned by a different session";
    }

    void refusesWhatItCannotUse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        arguments.replaceInStrings(QStringLiteral("@DB"), m_db->fileName());

        QProcess host;
        host.start(QStringLiteral(ERP_HOST_PATH), arguments);
        QVERIFY(host.waitForStarted());
        QVERIFY(host.waitForFinished());
        const QString errors = QString::fromUtf8(host.readAllStandardError());
        QCOMPARE(host.exitStatus(), QProcess::NormalExit);
        QCOMPARE(host.exitCode(), exitCode);
        const QStringList lines = errors.split(QLatin1Char('\n'));
        QVERIFY2(std::any_of(lines.cbegin(), lines.cend(),
                             [&message](const QString &line) {
                                 return line.startsWith(QStringLiteral("erp-host: ")) && line.contains(message);
                             }),
                 qPrintable(errors));
    }
};

QTEST_MAIN(TestHost)
#include "tst_module_host.moc"

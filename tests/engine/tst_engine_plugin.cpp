// The development database's plugin is loaded once per process before the first SQLite
// connection opens, from DBE_PLUGINS (or beside libdbengine.so).
#include <QTest>

#include "engine/Connection.h"

class TestEnginePlugin : public QObject
{
    Q_OBJECT
private slots:
    void loadsPluginOnce()
    {
        qputenv("DBE_PLUGINS", QByteArray("/no/such/dir:/no/such/file.so:") + FAKE_PLUGIN_PATH);
        qunsetenv("DBE_FAKE_PLUGIN_CALLS");
        auto a = dbe::Connection::open(nullptr, {QStringLiteral("DATABASE=:memory:")});
        QCOMPARE(qgetenv("DBE_FAKE_PLUGIN_CALLS"), QByteArray("1"));
        auto b = dbe::Connection::open(nullptr, {QStringLiteral("DATABASE=:memory:")});
        QCOMPARE(qgetenv("DBE_FAKE_PLUGIN_CALLS"), QByteArray("1"));
    }
};

QTEST_GUILESS_MAIN(TestEnginePlugin)
#include "tst_engine_plugin.moc"

// The development database's session speaks Brazilian (NLS_NUMERIC_CHARACTERS ",.", dates
// DD/MM/YYYY) from the moment it connects and again after DURVO.SET_NLS_PARAMETERS: Oracle
// statements a host runs through the C interface on a fresh demo database get Oracle's answers.

#include <QtTest>

#include "engine/DateTime.h"
#include "engine/dbengine_c.h"
#include "tests/support/FixtureDatabase.h"

using testsupport::FixtureDatabase;

class TestDevDbNls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_db = std::make_unique<FixtureDatabase>(FixtureDatabase::Demo); }
    void cleanupTestCase() { m_db.reset(); }

    void oracleAnswers_data()
    {
        QTest::addColumn<bool>("setNls");          // BEGIN DURVO.SET_NLS_PARAMETERS; END; first
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("values");   // bound as text to :1, :2, ...
        QTest::addColumn<QString>("expected");     // native SQL giving the expected text, or empty
        QTest::addColumn<QString>("error");
        const QString lookup = QStringLiteral(
            "SELECT * FROM (SELECT e.codigo_empresa \"Código\", e.razao_social \"Nome\" FROM durvo_fis.empresa e) "
            "WHERE \"Código\" = :1");
        const QString invalid = QStringLiteral("ORA-01722: invalid number");
        for (bool setNls : {false, true}) {
            const char *when = setNls ? " after SET_NLS_PARAMETERS" : " on connecting";
            QTest::addRow("lookup by code%s", when)
                << setNls << lookup << QStringList{"1"} << "SELECT '1'" << "";
            QTest::addRow("lookup by a name%s", when) << setNls << lookup << QStringList{"Durvo"} << "" << invalid;
            QTest::addRow("decimal comma%s", when)
                << setNls << "SELECT razao_social FROM durvo_fis.empresa WHERE codigo_empresa = '1,0'" << QStringList()
                << "SELECT RAZAO_SOCIAL FROM DURVO_FIS__EMPRESA WHERE CODIGO_EMPRESA = 1" << "";
            QTest::addRow("decimal point%s", when)
                << setNls << "SELECT razao_social FROM durvo_fis.empresa WHERE codigo_empresa = '1.0'" << QStringList()
                << "" << invalid;
            QTest::addRow("date as text%s", when)
                << setNls
                << "SELECT 'Lote de ' || l.data_solicitacao FROM durvo_mat.solicitacao_lote l "
                   "WHERE l.id_solicitacao_lote = (SELECT MIN(id_solicitacao_lote) FROM durvo_mat.solicitacao_lote)"
                << QStringList()
                << "SELECT 'Lote de ' || strftime('%d/%m/%Y', DATA_SOLICITACAO + 2415018.5) "
                   "FROM DURVO_MAT__SOLICITACAO_LOTE ORDER BY ID_SOLICITACAO_LOTE LIMIT 1"
                << "";
        }
    }

    void oracleAnswers()
    {
        QFETCH(bool, setNls);
        QFETCH(QString, sql);
        QFETCH(QStringList, values);
        QFETCH(QString, expected);
        QFETCH(QString, error);
        void *db = nullptr;
        const QByteArray params = m_db->connectionParams().join(u'\n').toUtf8();
        QCOMPARE(dbe_open("Default", params.constData(), &db), 0);
        QList<QByteArray> texts;
        std::vector<const char *> raw;
        for (const QString &v : values)
            texts << v.toUtf8();
        for (const QByteArray &t : texts)
            raw.push_back(t.constData());
        if (setNls)
            QCOMPARE(dbe_exec(db, "BEGIN DURVO.SET_NLS_PARAMETERS; END;", 0, nullptr), 0);
        char *text = nullptr;
        const int rc = dbe_query(db, sql.toUtf8().constData(), int(raw.size()), raw.data(), &text);
        const QString result = QString::fromUtf8(text);
        const QString message = QString::fromUtf8(dbe_error());
        dbe_free(text);
        dbe_close(db);
        if (!error.isEmpty()) {
            QVERIFY(rc != 0);
            QVERIFY2(message.contains(error), qPrintable(message));
            return;
        }
        QVERIFY2(rc == 0, qPrintable(message));
        QCOMPARE(result, m_db->value(expected).toString());
    }

private:
    std::unique_ptr<FixtureDatabase> m_db;
};

QTEST_GUILESS_MAIN(TestDevDbNls)
#include "tst_devdb_nls.moc"

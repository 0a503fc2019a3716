// Parameter names, comment-only statements and first lines, as the engine reads them.
#include <QTest>

#include "engine/SqlText.h"

class TestSqlText : public QObject
{
    Q_OBJECT

private slots:
    void parameterNames_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("names");

        QTest::newRow("upper case, once each, in order")
            << "SELECT * FROM t WHERE a = :empresa AND b = :Data_Final OR c = :EMPRESA"
            << QStringList{"EMPRESA", "DATA_FINAL"};
        QTest::newRow("numbered") << "SELECT X FROM T WHERE K = :1" << QStringList{"1"};
        QTest::newRow("text in quotes is no parameter")
            << "SELECT ':nao', 'it''s :nao' FROM DUAL WHERE x = :sim" << QStringList{"SIM"};
        QTest::newRow("comments are skipped")
            << "SELECT 1 /* :a */ FROM DUAL -- :b\nWHERE c = :c" << QStringList{"C"};
        QTest::newRow("quoted identifiers are skipped") << "SELECT \":x\" FROM t WHERE y = :y" << QStringList{"Y"};
        QTest::newRow("casts and assignments are no parameters")
            << "SELECT a::text FROM t; BEGIN v := :valor; END;" << QStringList{"VALOR"};
        QTest::newRow("time in a literal") << "SELECT TO_DATE('10:30', 'HH24:MI') FROM DUAL" << QStringList{};
        QTest::newRow("alternative quoting") << "SELECT q'[:x]' FROM DUAL WHERE a = :b" << QStringList{"B"};
        QTest::newRow("name with $ and #") << "SELECT :a$b, :c#d FROM DUAL" << QStringList{"A$B", "C#D"};
        QTest::newRow("parameter right after a parenthesis")
            << "BEGIN DURVO.PKG_DURVO.SET_EMPRESA(:empresa); END;" << QStringList{"EMPRESA"};
    }
    void parameterNames()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, names);
        QCOMPARE(dbe::parameterNames(sql), names);
    }

    void isCommentOnly_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("commentOnly");

        QTest::newRow("empty") << "" << true;
        QTest::newRow("blanks") << "  \n\t " << true;
        QTest::newRow("block and line comments") << "/* insert */\n-- nothing here\n" << true;
        QTest::newRow("statement after a comment") << "/* x */ DELETE FROM t" << false;
        QTest::newRow("comment marker inside text") << "'/* not a comment */'" << false;
        QTest::newRow("unterminated comment") << "/* open" << true;
    }
    void isCommentOnly()
    {
        QFETCH(QString, sql);
        QFETCH(bool, commentOnly);
        QCOMPARE(dbe::isCommentOnly(sql), commentOnly);
    }

    void firstLine_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("line");

        QTest::newRow("leading empty lines") << "\n  \n  SELECT 1\nFROM DUAL" << "SELECT 1";
        QTest::newRow("one line") << "DELETE FROM T" << "DELETE FROM T";
        QTest::newRow("carriage returns") << "\r\nUPDATE T\r\nSET A = 1" << "UPDATE T";
        QTest::newRow("nothing") << "   " << "";
    }
    void firstLine()
    {
        QFETCH(QString, sql);
        QFETCH(QString, line);
        QCOMPARE(dbe::firstLine(sql), line);
    }
};

QTEST_GUILESS_MAIN(TestSqlText)
#include "tst_sqltext.moc"

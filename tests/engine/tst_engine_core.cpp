// Sessions, connections, the database component, parameters, values, fields, navigation and
// lazy fetching.
#include <QSignalSpy>
#include <QTest>

#include "tests/engine/EngineFixture.h"
#include "engine/DateTime.h"
#include "engine/Field.h"

using namespace dbe;

// Exercises the engine's C++ classes with real statements on SQLite. A typical test creates an
// EngineFixture, fills ITENS through createItems(), and lets a Query find the fixture's database
// without being told which one to use. It then sets the SQL, gives the parameters values, opens or
// executes, and reads fields or counts. errorOf() turns an expected exception into its message and
// gives an empty string when nothing was thrown. Data-driven tests build a new fixture for each
// row, so no row sees another's changes.
class TestEngineCore : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { qputenv("DBE_PLUGINS", ""); }

    void sessions();
    void connectionParameters();
    void connectionNeedsDatabase();

    void databaseAdoptsHandle();
    void databaseRefusesForeignHandle();
    void databaseOwnConnection();
    void databaseCloseClosesDatasets();
    void closingConnectionReleasesDatabase();

    void parameters_data();
    void parameters();
    void unsetParameterFails();
    void paramByNameIsCaseInsensitive();
    void parametersSurviveSqlEdits();
    void unconvertibleValueFails_data();
    void unconvertibleValueFails();

    void databaseRefusingValueRaises();
    void translatorDateColumns_data();
    void translatorDateColumns();
    void valueTypes();
    void textValues_data();
    void textValues();
    void largeRows();
    void dateColumnsOverManyRows();
    void dateParameterBindsDays();
    void asDateTimeAcceptsDays();
    void asStringFormats_data();
    void asStringFormats();

    void fieldsByPositionAndName();
    void duplicateColumnNames();
    void navigation();
    void locate_data();
    void locate();

    void lazyFetch();
    void emptyResult();

    void databaseErrorCarriesMessageAndLine();
    void execSqlRowsAffected();
    void statementWithoutRowsCannotOpen();
};

void TestEngineCore::sessions()
{
    Session *def = Session::defaultSession();
    QVERIFY(def);
    QCOMPARE(def->name(), QStringLiteral("Default"));
    QCOMPARE(Session::byName(QStringLiteral("default")), def);
    QCOMPARE(Session::byName(QString()), def);
    // With false as second argument an unknown name gives null; without it, as for "Other" below,
    // the session is created.
    QVERIFY(!Session::byName(QStringLiteral("NoSuchSession"), false));
    Session *other = Session::byName(QStringLiteral("Other"));
    QVERIFY(other && other != def);
    // A lookup that may not create anything still finds the session under another case, so the
    // name was registered by the call above.
    QCOMPARE(Session::byName(QStringLiteral("OTHER"), false), other);
}

void TestEngineCore::connectionParameters()
{
    auto c = Connection::open(nullptr, {QStringLiteral("DRIVER=SQLITE"), QStringLiteral("DATABASE=:memory:"),
                                        QStringLiteral("USER NAME=comprador"), QStringLiteral("PASSWORD=x")});
    QCOMPARE(c->userName(), QStringLiteral("COMPRADOR"));
    QCOMPARE(c->session(), Session::defaultSession());
    QVERIFY(c->translatesOracle());
    QVERIFY(c->sqliteHandle());
    // Parameter names ignore case, and the value comes back as it was given, unlike the user name,
    // which is turned to upper case.
    QCOMPARE(c->param(QStringLiteral("password")), QStringLiteral("x"));
    QVERIFY(Connection::isOpen(c.get()));

    // Without a user name: the OS user, upper case.
    auto d = Connection::open(nullptr, {QStringLiteral("DATABASE=:memory:")});
    // DRIVER is left out as well: DATABASE alone is enough to open.
    QVERIFY(!d->userName().isEmpty());
    QCOMPARE(d->userName(), d->userName().toUpper());
}

void TestEngineCore::connectionNeedsDatabase()
{
    // A driver without a DATABASE entry is refused with an exception.
    QVERIFY(!errorOf([] { Connection::open(nullptr, {QStringLiteral("DRIVER=SQLITE")}); }).isEmpty());
}

// Adopting a connection makes the component connected and lists it in the session under its alias,
// but leaves the connection's ownership with the fixture.
void TestEngineCore::databaseAdoptsHandle()
{
    EngineFixture f;
    Database db;
    db.setDatabaseName(QStringLiteral("Other_Alias"));
    bool afterConnectRan = false;
    db.afterConnect = [&](Database &) { afterConnectRan = true; };
    db.setHandle(f.connection.get());
    QVERIFY(db.connected());
    QCOMPARE(db.handle(), f.connection.get());
    QCOMPARE(&db.connection(), f.connection.get());
    // The callback runs for connections the component opens itself, as databaseOwnConnection()
    // shows, and not for one that was already open when handed over.
    QVERIFY(!afterConnectRan);
    // The alias was set as "Other_Alias"; the session finds it without regard to case.
    QCOMPARE(Session::defaultSession()->findDatabase(QStringLiteral("OTHER_ALIAS")), &db);
    db.setHandle(nullptr);
    QVERIFY(!db.connected());
    QVERIFY(f.connection);   // an adopted handle stays open
}

void TestEngineCore::databaseRefusesForeignHandle()
{
    // c is declared before db, so db is destroyed first, while the handle it adopted is still
    // open.
    auto c = Connection::open(Session::byName(QStringLiteral("Host2")), {QStringLiteral("DATABASE=:memory:")});
    Database db;
    QCOMPARE(errorOf([&] { db.setHandle(c.get()); }),
             QStringLiteral("Database handle owned by a different session"));
    QVERIFY(!db.connected());
    // Once the component names the session that owns the connection, the same handle is accepted.
    // "host2" matches "Host2" because session names ignore case.
    db.setSessionName(QStringLiteral("host2"));
    db.setHandle(c.get());
    QCOMPARE(db.handle(), c.get());
}

void TestEngineCore::databaseOwnConnection()
{
    // Declared before db, so the directory is removed only after db, and the connection it opened
    // on the file, are gone.
    QTemporaryDir dir;
    Database db;
    db.setDatabaseName(QStringLiteral("Own_Alias"));
    db.setParams({QStringLiteral("DRIVER=SQLITE"), QStringLiteral("DATABASE=") + dir.filePath(QStringLiteral("own.db")),
                  QStringLiteral("USER NAME=dono")});
    // The component returns the parameter as written; the upper-case form DONO appears only on the
    // connection.
    QCOMPARE(db.paramValue(QStringLiteral("user name")), QStringLiteral("dono"));
    int afterConnect = 0;
    // The callback must already see the component as connected, so it can use the database at
    // once.
    db.afterConnect = [&](Database &d) {
        ++afterConnect;
        QVERIFY(d.connected());
    };
    QVERIFY(!db.connected());
    db.open();
    QVERIFY(db.connected());
    QCOMPARE(afterConnect, 1);
    QCOMPARE(db.connection().userName(), QStringLiteral("DONO"));
    db.open();   // no-op when bound
    QCOMPARE(afterConnect, 1);
    db.close();
    QVERIFY(!db.connected());
    // connection() opens one when none is bound
    db.connection();
    // The counter goes 1 after the first open(), stays 1 after the second, and reaches 2 here,
    // because connection() performs a full open including the callback.
    QCOMPARE(afterConnect, 2);
}

void TestEngineCore::databaseCloseClosesDatasets()
{
    EngineFixture f;
    f.createItems();
    Query q;
    q.setSql(QStringLiteral("SELECT ID FROM ITENS"));
    q.open();
    QVERIFY(q.isActive());
    // The query was never told its database, yet opening it put it on the list of the fixture's
    // component.
    QCOMPARE(f.database->datasets().size(), 1);
    f.database->close();
    // Closing the database closes its queries first-hand: q is inactive without a call on q
    // itself, and the list is empty again.
    QVERIFY(!q.isActive());
    QVERIFY(f.database->datasets().isEmpty());
}

void TestEngineCore::closingConnectionReleasesDatabase()
{
    EngineFixture f;
    f.createItems();
    Query q;
    q.setSql(QStringLiteral("SELECT ID FROM ITENS"));
    q.open();
    // The connection is destroyed while a query is open on it. Both the query and the component
    // must let go of it, or they would be left with a pointer to a dead object.
    f.connection.reset();
    QVERIFY(!q.isActive());
    QVERIFY(!f.database->connected());
}

// The expected counts rest on the rows that createItems() makes by default: IDs 1 to 3, names
// "Item 1" to "Item 3", and no ANEXO.
void TestEngineCore::parameters_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<int>("expectedRows");

    // :ID and :id are one parameter, so the single value 2 fills both places: ID = 2 or VALOR = 3.
    QTest::newRow("one name used twice")
        << "SELECT ID FROM ITENS WHERE ID = :ID OR VALOR = :id * 1.5"
        << QStringList{"ID"} << QVariantList{2.0} << 1;
    // Digits are names like any others; the values 2 and 3 select IDs 2 and 3, hence two rows.
    QTest::newRow("numeric names")
        << "SELECT ID FROM ITENS WHERE ID >= :1 AND ID <= :2"
        << QStringList{"1", "2"} << QVariantList{2.0, 3.0} << 2;
    QTest::newRow("text parameter")
        << "SELECT ID FROM ITENS WHERE NOME = :NOME"
        << QStringList{"NOME"} << QVariantList{QStringLiteral("Item 3")} << 1;
    // An invalid QVariant counts as a value and binds NULL. The condition on :X is then true, and
    // all three rows pass.
    QTest::newRow("null parameter")
        << "SELECT ID FROM ITENS WHERE ANEXO IS NULL AND (:X IS NULL)"
        << QStringList{"X"} << QVariantList{QVariant()} << 3;
    // Were the comment scanned too, there would be two parameters, and the count check in
    // parameters() would fail.
    QTest::newRow("name in a comment is no parameter")
        << "SELECT ID FROM ITENS /* :NOPE */ WHERE ID = :A"
        << QStringList{"A"} << QVariantList{1.0} << 1;
    QTest::newRow("integer value")
        << "SELECT ID FROM ITENS WHERE ID = :A"
        << QStringList{"A"} << QVariantList{3} << 1;
}

void TestEngineCore::parameters()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, names);
    QFETCH(QVariantList, values);
    QFETCH(int, expectedRows);
    EngineFixture f;
    f.createItems();
    Query q;
    q.setSql(sql);
    // QCOMPARE leaves the test when it fails, so the loop below cannot index past the parameter
    // list.
    QCOMPARE(q.params().size(), names.size());
    for (int i = 0; i < names.size(); ++i) {
        // Parameters come in the order in which they first appear, with the spelling of that first
        // use.
        QCOMPARE(q.params()[i]->name(), names[i]);
        q.paramByName(names[i]).setValue(values[i]);
    }
    q.open();
    QCOMPARE(q.recordCount(), expectedRows);
}

void TestEngineCore::unsetParameterFails()
{
    EngineFixture f;
    f.createItems();
    Query q;
    q.setSql(QStringLiteral("SELECT ID FROM ITENS WHERE ID = :CODIGO AND NOME = :NOME"));
    // Only NOME gets a value, so the message has to name CODIGO, the one still missing.
    q.paramByName(QStringLiteral("NOME")).setAsString(QStringLiteral("Item 1"));
    const QString message = errorOf([&] { q.open(); });
    QVERIFY2(message.contains(QLatin1String("CODIGO")), qPrintable(message));
    QVERIFY(!q.isActive());
    // execSql() makes the same check as open() and must not run the statement with a gap filled by
    // NULL.
    QVERIFY(errorOf([&] { q.execSql(); }).contains(QLatin1String("CODIGO")));
    // Cleared counts as set: it binds NULL.
    q.paramByName(QStringLiteral("codigo")).clear();
    q.open();
    // ID = NULL is true for no row, so the query opens without an error and is empty.
    QVERIFY(q.isEmpty());
}

void TestEngineCore::paramByNameIsCaseInsensitive()
{
    // No connection is needed here: the parameters come from the SQL text alone, and table X does
    // not exist.
    Query q;
    q.setSql(QStringLiteral("SELECT * FROM X WHERE A = :Codigo_Empresa"));
    QVERIFY(q.findParam(QStringLiteral("CODIGO_EMPRESA")));
    // The addresses are compared, so both lookups must return the same parameter object and not
    // equal copies.
    QCOMPARE(&q.paramByName(QStringLiteral("codigo_empresa")), q.findParam(QStringLiteral("Codigo_Empresa")));
    QCOMPARE(errorOf([&] { q.paramByName(QStringLiteral("OUTRO")); }), QStringLiteral("Parameter 'OUTRO' not found"));
}

void TestEngineCore::parametersSurviveSqlEdits()
{
    Query q;
    q.setSql(QStringLiteral("SELECT * FROM X WHERE A = :A"));
    q.paramByName(QStringLiteral("A")).setAsInteger(7);
    // Adding a line scans the SQL again. A must keep its value and its set state, while B appears
    // as new and unset.
    q.addSql(QStringLiteral("AND B = :B"));
    QCOMPARE(q.params().size(), 2);
    QVERIFY(q.paramByName(QStringLiteral("A")).isSet());
    QCOMPARE(q.paramByName(QStringLiteral("A")).value().toDouble(), 7.0);
    QVERIFY(!q.paramByName(QStringLiteral("B")).isSet());
    // sql() holds a list of lines: the one from setSql() and the one added.
    QCOMPARE(q.sql().size(), 2);
    q.clearSql();
    QVERIFY(q.params().isEmpty());
}

void TestEngineCore::unconvertibleValueFails_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("fails");
    QTest::newRow("letters into a number") << "VALOR" << "abc" << true;
    QTest::newRow("number text into a number") << "VALOR" << "12.5" << false;
    // Both the point and the comma are taken as decimal separators.
    QTest::newRow("decimal comma into a number") << "VALOR" << "12,5" << false;
    QTest::newRow("letters into a date") << "DATA" << "abc" << true;
    QTest::newRow("date text into a date") << "DATA" << "31/12/2024" << false;
    // The text has the form of a date, but 31 February does not exist; it must fail and not roll
    // over into March.
    QTest::newRow("impossible date") << "DATA" << "31/02/2024" << true;
    QTest::newRow("anything into text") << "NOME" << "abc" << false;
}

void TestEngineCore::unconvertibleValueFails()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(bool, fails);
    EngineFixture f;
    f.createItems(1);
    Query q;
    q.setSql(QStringLiteral("SELECT * FROM ITENS"));
    q.open();
    q.edit();
    // Kept so that a refused text can be shown to leave the field as it was, rather than empty or
    // zero.
    const QVariant before = q.fieldByName(field).value();
    const QString message = errorOf([&] { q.fieldByName(field).setAsString(text); });
    // An error must occur exactly when the row expects one, so text that can be converted is
    // checked as well.
    QCOMPARE(!message.isEmpty(), fails);
    if (fails) {
        QVERIFY2(message.contains(text), qPrintable(message));
        QCOMPARE(q.fieldByName(field).value(), before);   // never silently replaced
    }
}

void TestEngineCore::databaseRefusingValueRaises()
{
    // Text bound to a number column that the database refuses: the statement fails with the
    // database's own message; nothing is stored in its place.
    EngineFixture f;
    // SQLite would store 'abc' in a NUMBER column as text, since column types do not bind it. The
    // CHECK makes the database itself refuse the value.
    f.exec("CREATE TABLE N (V NUMBER CHECK (V IS NULL OR typeof(V) IN ('integer', 'real')))");
    Query q;
    q.setSql(QStringLiteral("INSERT INTO N (V) VALUES (:V)"));
    q.paramByName(QStringLiteral("V")).setAsString(QStringLiteral("abc"));
    try {
        q.execSql();
        QFAIL("no error");
    } catch (const DatabaseError &e) {
        QVERIFY2(e.databaseMessage().contains(QLatin1String("CHECK"), Qt::CaseInsensitive), qPrintable(e.message()));
        // The error also carries the line of the statement that failed, here its only line.
        QCOMPARE(e.statementLine(), QStringLiteral("INSERT INTO N (V) VALUES (:V)"));
    }
    QCOMPARE(f.count("N"), 0);
    // The same query runs again after the failure: 2.5 is stored as a real, passes the CHECK, and
    // gives the one row.
    q.paramByName(QStringLiteral("V")).setAsFloat(2.5);
    q.execSql();
    QCOMPARE(f.count("N"), 1);
}

void TestEngineCore::translatorDateColumns_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<int>("monthsAhead");   // -1: the clock itself; else midnight, months ahead
    QTest::newRow("SYSDATE") << "SYSDATE" << -1;
    QTest::newRow("TRUNC(SYSDATE)") << "TRUNC(SYSDATE)" << 0;
    QTest::newRow("ADD_MONTHS") << "ADD_MONTHS(TRUNC(SYSDATE), 2)" << 2;
}

void TestEngineCore::translatorDateColumns()
{
    // Expressions SQLite cannot type (SYSDATE, ADD_MONTHS ...) are dates because the Oracle
    // layer says so. The clock is read before and after the query: a run across midnight
    // accepts either day, never a third one.
    QFETCH(QString, expression);
    QFETCH(int, monthsAhead);
    EngineFixture f;
    Query q;
    q.setSql(QStringLiteral("SELECT %1 AS AGORA FROM DUAL").arg(expression));
    const QDateTime before = QDateTime::currentDateTime();
    q.open();
    const QDateTime after = QDateTime::currentDateTime();
    QCOMPARE(q.field(0).dataType(), FieldType::DateTime);
    // Both are checked, the field's declared type and the type actually held in the value, since
    // the two could disagree.
    QCOMPARE(q.field(0).value().typeId(), int(QMetaType::QDateTime));
    const QDateTime value = q.field(0).asDateTime();
    if (monthsAhead < 0) {
        // A second of slack on each side allows for a clock cut to whole seconds: before may be
        // 10:00:00.700 and the value 10:00:00.
        QVERIFY2(value >= before.addSecs(-1) && value <= after.addSecs(1),
                 qPrintable(value.toString(Qt::ISODateWithMs)));
    } else {
        QCOMPARE(value.time(), QTime(0, 0));
        QVERIFY2(value.date() == before.date().addMonths(monthsAhead) ||
                     value.date() == after.date().addMonths(monthsAhead),
                 qPrintable(value.toString(Qt::ISODate)));
    }
}

void TestEngineCore::valueTypes()
{
    EngineFixture f;
    f.createItems(1);
    // The bytes begin with a zero, so a value cut at the first zero byte would come back empty.
    // 45292.5 is noon on 2024-01-01.
    f.exec("UPDATE ITENS SET ANEXO = x'00FF10', DATA = 45292.5");
    Query q;
    q.setSql(QStringLiteral("SELECT ID, NOME, VALOR, DATA, ANEXO FROM ITENS"));
    q.open();
    // A NUMBER column gives a double even for a whole number such as this ID.
    QCOMPARE(q.fieldByName(QStringLiteral("ID")).value().typeId(), int(QMetaType::Double));
    QCOMPARE(q.fieldByName(QStringLiteral("ID")).dataType(), FieldType::Float);
    QCOMPARE(q.fieldByName(QStringLiteral("NOME")).value().typeId(), int(QMetaType::QString));
    QCOMPARE(q.fieldByName(QStringLiteral("NOME")).dataType(), FieldType::String);
    QCOMPARE(q.fieldByName(QStringLiteral("VALOR")).value().toDouble(), 1.5);
    QCOMPARE(q.fieldByName(QStringLiteral("DATA")).dataType(), FieldType::DateTime);
    QCOMPARE(q.fieldByName(QStringLiteral("DATA")).value().typeId(), int(QMetaType::QDateTime));
    QCOMPARE(q.fieldByName(QStringLiteral("DATA")).asDateTime(), QDateTime(QDate(2024, 1, 1), QTime(12, 0)));
    QCOMPARE(q.fieldByName(QStringLiteral("ANEXO")).dataType(), FieldType::Blob);
    QVERIFY(q.fieldByName(QStringLiteral("ANEXO")).isBlob());
    QCOMPARE(q.fieldByName(QStringLiteral("ANEXO")).value().typeId(), int(QMetaType::QByteArray));
    // The length is passed because the literal starts with a zero byte; without it the array would
    // be empty.
    QCOMPARE(q.fieldByName(QStringLiteral("ANEXO")).asBytes(), QByteArray("\x00\xff\x10", 3));
    // Text round trip: short (cached) and long, ASCII and accented.
    f.exec("CREATE TABLE TEXTOS (N NUMBER, T VARCHAR2(100))");
    // 'S' and 'Ação' occur twice, so their second reading can come from the cache of short texts
    // and must equal the first.
    f.exec("INSERT INTO TEXTOS VALUES (1, 'S'), (2, 'Ação'), (3, 'Descrição com acentuação e mais de quinze letras'),"
           " (4, 'Plain ASCII text longer than fifteen'), (5, 'S'), (6, 'Ação')");
    Query t;
    t.setSql(QStringLiteral("SELECT T FROM TEXTOS ORDER BY N"));
    t.open();
    const QStringList expected{QStringLiteral("S"), QStringLiteral("Ação"),
                               QStringLiteral("Descrição com acentuação e mais de quinze letras"),
                               QStringLiteral("Plain ASCII text longer than fifteen"), QStringLiteral("S"),
                               QStringLiteral("Ação")};
    for (const QString &text : expected) {
        QCOMPARE(t.field(0).asString(), text);
        QCOMPARE(t.field(0).value().toString(), text);
        t.next();
    }
    f.exec("UPDATE ITENS SET ANEXO = NULL, NOME = NULL");
    // The open query holds rows fetched before the UPDATE, so it is opened again to read the new
    // values.
    q.close();
    q.open();
    QVERIFY(q.fieldByName(QStringLiteral("NOME")).isNull());
    // NULL shows in three ways: isNull() is true, value() is an invalid QVariant, and asString()
    // is an empty string.
    QVERIFY(!q.fieldByName(QStringLiteral("NOME")).value().isValid());
    QCOMPARE(q.fieldByName(QStringLiteral("NOME")).asString(), QString());
    QVERIFY(q.fieldByName(QStringLiteral("ANEXO")).isNull());
}

void TestEngineCore::textValues_data()
{
    // Plain ASCII is widened 16 bytes at a time, the last block ending at the last byte; any
    // other byte, wherever it falls, must send the text to UTF-8 decoding.
    QTest::addColumn<QString>("text");
    QTest::newRow("one letter (cached)") << QStringLiteral("S");
    QTest::newRow("accented short (cached)") << QStringLiteral("Pé");
    QTest::newRow("15 ASCII") << QStringLiteral("ABCDEFGHIJKLMNO");
    QTest::newRow("16 ASCII") << QStringLiteral("ABCDEFGHIJKLMNOP");
    // Seventeen bytes need a second block that overlaps the first: bytes 0 to 15, then bytes 1 to
    // 16.
    QTest::newRow("17 ASCII") << QStringLiteral("ABCDEFGHIJKLMNOPQ");
    QTest::newRow("32 ASCII") << QStringLiteral("Material de consumo numero 12345");
    QTest::newRow("33 ASCII") << QStringLiteral("Material de consumo numero 123456");
    QTest::newRow("accent in the first block") << QStringLiteral("Ação de compra de material de escritório");
    QTest::newRow("accent in the second block") << QStringLiteral("Material de consumo: caneta ç azul");
    // 17 letters and a two-byte é make 19 bytes. The first block is pure ASCII, and only the last,
    // bytes 3 to 18, meets the accent.
    QTest::newRow("accent only in the tail") << QStringLiteral("ABCDEFGHIJKLMNOPQé");
    // 14 letters plus the two bytes of é fill exactly one block of 16, although the text has 15
    // characters.
    QTest::newRow("accent ending the only block") << QStringLiteral("ABCDEFGHIJKLMNé");
    // The character takes four bytes in UTF-8 and two units in a QString, so neither length may be
    // taken from the other.
    QTest::newRow("four-byte character at the end") << QStringLiteral("Entrega no almoxarifado \U0001F4E6");
}

void TestEngineCore::textValues()
{
    QFETCH(QString, text);
    EngineFixture f;
    f.exec("CREATE TABLE TEXTOS (N NUMBER, T VARCHAR2(100))");
    // The rows are written with SQLite's own calls, so only the engine's reading is being tested.
    sqlite3_stmt *st = nullptr;
    QCOMPARE(sqlite3_prepare_v2(f.connection->sqliteHandle(), "INSERT INTO TEXTOS VALUES (?, ?)", -1, &st, nullptr),
             SQLITE_OK);
    const QByteArray utf8 = text.toUtf8();
    for (int n = 1; n <= 2; ++n) {   // the second read of a short text comes from the cache
        sqlite3_bind_int(st, 1, n);
        // SQLITE_STATIC means SQLite keeps the pointer without copying, so utf8 has to live until
        // the statement is finalized.
        sqlite3_bind_text(st, 2, utf8.constData(), int(utf8.size()), SQLITE_STATIC);
        QCOMPARE(sqlite3_step(st), SQLITE_DONE);
        // A statement that has been stepped must be reset before new values can be bound to it.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    Query q;
    q.setSql(QStringLiteral("SELECT T FROM TEXTOS ORDER BY N"));
    q.open();
    for (int n = 1; n <= 2; ++n) {
        const QVariant v = q.field(0).value();
        QCOMPARE(v.typeId(), int(QMetaType::QString));
        QCOMPARE(v.toString(), text);
        q.next();
    }
    QVERIFY(q.eof());
}

void TestEngineCore::largeRows()
{
    // Rows bigger than the row store's blocks (2 MB) and many small ones around them.
    EngineFixture f;
    f.exec("CREATE TABLE ARQ (ID NUMBER, CONTEUDO BLOB)");
    Query ins;
    ins.setSql(QStringLiteral("INSERT INTO ARQ (ID, CONTEUDO) VALUES (:ID, :C)"));
    // Three megabytes and seven bytes, more than one block holds. A zero first and a 'z' last
    // would show a value cut at either end.
    QByteArray big(3 * 1024 * 1024 + 7, 'x');
    big[0] = '\0';
    big[big.size() - 1] = 'z';
    for (int i = 1; i <= 300; ++i) {
        ins.paramByName(QStringLiteral("ID")).setAsInteger(i);
        // Rows 100, 200 and 300 get the big value; the others get as many bytes as their ID, all
        // one letter. Row 27, for instance, is 27 times 'b', since 27 % 26 is 1.
        ins.paramByName(QStringLiteral("C")).setValue(i % 100 == 0 ? big : QByteArray(i, char('a' + i % 26)));
        ins.execSql();
    }
    Query q;
    q.setSql(QStringLiteral("SELECT ID, CONTEUDO FROM ARQ ORDER BY ID"));
    q.open();
    int rows = 0;
    while (!q.eof()) {
        ++rows;
        const int id = q.field(0).asInteger();
        QCOMPARE(id, rows);
        const QByteArray expected = id % 100 == 0 ? big : QByteArray(id, char('a' + id % 26));
        // The sizes are compared first, so a truncated value is reported with both numbers.
        QCOMPARE(q.field(1).asBytes().size(), expected.size());
        QVERIFY(q.field(1).asBytes() == expected);
        q.next();
    }
    QCOMPARE(rows, 300);
    // rowValue() counts from 0, so row 99 is ID 100. It must still be readable when the cursor is
    // at the end.
    QVERIFY(q.rowValue(99, 1).toByteArray() == big);
}

void TestEngineCore::dateColumnsOverManyRows()
{
    // Time stamps that never repeat next to dates that do, over enough rows for each date
    // column's cache to be judged, set aside and taken up again: every value must stay the
    // one its day number gives, the stamp to the second and the date at midnight.
    EngineFixture f;
    f.exec("CREATE TABLE DATAS (ID NUMBER, CARIMBO DATE, ENTREGA DATE)");
    constexpr int Rows = 80000;
    // 7919 and 86400 share no factor, so the second of the day differs for every i below 86400 and
    // never repeats within the 80000 rows. The largest product, about 633 million, fits in an int.
    auto stampSecond = [](int i) { return (i * 7919) % 86400; };
    sqlite3_stmt *st = nullptr;
    QCOMPARE(sqlite3_prepare_v2(f.connection->sqliteHandle(), "INSERT INTO DATAS VALUES (?, ?, ?)", -1, &st, nullptr),
             SQLITE_OK);
    // One transaction around all the inserts; otherwise SQLite would commit each of the 80000 rows
    // by itself.
    f.exec("BEGIN");
    for (int i = 0; i < Rows; ++i) {
        sqlite3_bind_int(st, 1, i);
        // The day number plus the second as a fraction of a day. Row 1 is 44001 + 7919 / 86400,
        // which is 02:11:59.
        sqlite3_bind_double(st, 2, 44000 + i % 1500 + stampSecond(i) / 86400.0);
        // Only 700 different dates are spread over the 80000 rows, so each one returns many times.
        sqlite3_bind_int(st, 3, 44030 + i % 700);
        QCOMPARE(sqlite3_step(st), SQLITE_DONE);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    f.exec("COMMIT");
    const QDate dayZero(1899, 12, 30);
    Query q;
    q.setSql(QStringLiteral("SELECT ID, CARIMBO, ENTREGA FROM DATAS ORDER BY ID"));
    q.open();
    int i = 0;
    for (; !q.eof(); q.next(), ++i) {
        const QDateTime stamp = q.field(1).value().toDateTime();
        const QDateTime delivery = q.field(2).value().toDateTime();
        // The time must match to the millisecond, although a fraction such as 7919 / 86400 is not
        // exact in a double; the conversion has to round and not cut.
        if (stamp.date() != dayZero.addDays(44000 + i % 1500)
            || stamp.time() != QTime::fromMSecsSinceStartOfDay(stampSecond(i) * 1000)
            || delivery != QDateTime(dayZero.addDays(44030 + i % 700), QTime(0, 0)))
            QFAIL(qPrintable(QStringLiteral("row %1: %2 / %3").arg(i).arg(stamp.toString(Qt::ISODate),
                                                                           delivery.toString(Qt::ISODate))));
    }
    // Without this check a result that ended early would pass, since the loop only judges the rows
    // it sees.
    QCOMPARE(i, Rows);
}

void TestEngineCore::dateParameterBindsDays()
{
    EngineFixture f;
    f.createItems(0);
    Query q;
    q.setSql(QStringLiteral("INSERT INTO ITENS (ID, DATA) VALUES (1, :D)"));
    // 2024-01-02 is day 45293 and 06:00 is a quarter of a day, so 45293.25 must be stored.
    q.paramByName(QStringLiteral("D")).setAsDateTime(QDateTime(QDate(2024, 1, 2), QTime(6, 0)));
    q.execSql();
    QCOMPARE(q.rowsAffected(), 1);
    QCOMPARE(f.scalar("SELECT DATA FROM ITENS"), QStringLiteral("45293.25"));
    QCOMPARE(toDays(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), 0.0);
    QCOMPARE(fromDays(45293.25), QDateTime(QDate(2024, 1, 2), QTime(6, 0)));
    // Below zero the fraction keeps counting backwards: a day and a half before midnight of
    // 1899-12-30 is noon on 1899-12-28.
    QCOMPARE(fromDays(-1.5), QDateTime(QDate(1899, 12, 28), QTime(12, 0)));
}

void TestEngineCore::asDateTimeAcceptsDays()
{
    EngineFixture f;
    f.createItems(1);
    Query q;
    // N is 1 + 45000, a plain number and not a date column; asDateTime() must read it as a day
    // number.
    q.setSql(QStringLiteral("SELECT VALOR, ID + 45000 AS N FROM ITENS"));
    q.open();
    QCOMPARE(q.field(1).asDateTime(), fromDays(45001));
    QCOMPARE(q.field(0).asDateTime(), fromDays(1.5));
    // With slashes the day comes first, so this is 2 January and not 1 February.
    QCOMPARE(variantToDateTime(QStringLiteral("02/01/2024 06:00")), QDateTime(QDate(2024, 1, 2), QTime(6, 0)));
    QCOMPARE(variantToDateTime(QStringLiteral("2024-01-02")), QDateTime(QDate(2024, 1, 2), QTime(0, 0)));
    QVERIFY(!errorOf([] { variantToDateTime(QStringLiteral("xyz")); }).isEmpty());
}

// Field::asString() writes dates day first and leaves out the time at midnight: 45292 gives
// 01/01/2024, while 45292.75 adds 18:00:00. Numbers are written without an exponent or needless
// decimals.
void TestEngineCore::asStringFormats_data()
{
    QTest::addColumn<QString>("nativeValue");
    QTest::addColumn<QString>("declared");
    QTest::addColumn<QString>("text");
    QTest::newRow("integral number") << "42" << "NUMBER" << "42";
    QTest::newRow("decimal") << "1.25" << "NUMBER" << "1.25";
    QTest::newRow("small decimal") << "0.0001" << "NUMBER" << "0.0001";
    QTest::newRow("negative") << "-7.5" << "NUMBER" << "-7.5";
    QTest::newRow("date only") << "45292" << "DATE" << "01/01/2024";
    QTest::newRow("date and time") << "45292.75" << "DATE" << "01/01/2024 18:00:00";
    QTest::newRow("text") << "'abc'" << "VARCHAR2(10)" << "abc";
}

void TestEngineCore::asStringFormats()
{
    QFETCH(QString, nativeValue);
    QFETCH(QString, declared);
    QFETCH(QString, text);
    EngineFixture f;
    f.exec(QStringLiteral("CREATE TABLE T (V %1)").arg(declared).toUtf8().constData());
    f.exec(QStringLiteral("INSERT INTO T VALUES (%1)").arg(nativeValue).toUtf8().constData());
    Query q;
    q.setSql(QStringLiteral("SELECT V FROM T"));
    q.open();
    QCOMPARE(q.field(0).asString(), text);
}

void TestEngineCore::fieldsByPositionAndName()
{
    EngineFixture f;
    f.createItems();
    Query q;
    q.setSql(QStringLiteral("SELECT ID, NOME FROM ITENS ORDER BY ID"));
    q.open();
    QCOMPARE(q.fieldCount(), 2);
    QCOMPARE(q.fieldNames(), (QStringList{"ID", "NOME"}));
    QCOMPARE(q.field(1).fieldName(), QStringLiteral("NOME"));
    // Addresses again: a lookup by name, in any case, returns the very Field that field(1) gives.
    QCOMPARE(&q.fieldByName(QStringLiteral("nome")), &q.field(1));
    QCOMPARE(q.field(1).index(), 1);
    // findField() answers null for an unknown name, where fieldByName() throws.
    QVERIFY(!q.findField(QStringLiteral("NOPE")));
    QCOMPARE(errorOf([&] { q.fieldByName(QStringLiteral("NOPE")); }), QStringLiteral("Field 'NOPE' not found"));
    QCOMPARE(q.field(0).asInteger(), 1);
    QCOMPARE(q.field(0).asFloat(), 1.0);
    // Fields keep their identity when the query opens again.
    Field *nome = &q.fieldByName(QStringLiteral("NOME"));
    q.close();
    q.open();
    // Code that keeps a Field pointer may go on using it after close() and open(), as long as the
    // query lives.
    QCOMPARE(&q.fieldByName(QStringLiteral("NOME")), nome);
}

void TestEngineCore::duplicateColumnNames()
{
    EngineFixture f;
    f.createItems(1);
    Query q;
    // The two columns share a name; the second is renamed ID_1 so that both can be reached by
    // name.
    q.setSql(QStringLiteral("SELECT A.ID, B.ID FROM ITENS A, ITENS B"));
    q.open();
    QCOMPARE(q.fieldCount(), 2);
    QCOMPARE(q.field(0).fieldName().toUpper(), QStringLiteral("ID"));
    QCOMPARE(q.field(1).fieldName().toUpper(), QStringLiteral("ID_1"));
}

void TestEngineCore::navigation()
{
    EngineFixture f;
    f.createItems(5);
    Query q;
    q.setSql(QStringLiteral("SELECT ID FROM ITENS ORDER BY ID"));
    int scrolls = 0;
    q.afterScroll = [&](Query &) { ++scrolls; };
    q.open();
    QVERIFY(q.bof());
    QVERIFY(!q.eof());
    QCOMPARE(q.recNo(), 1);
    QList<int> seen;
    while (!q.eof()) {
        seen << q.field(0).asInteger();
        q.next();
    }
    QCOMPARE(seen, (QList<int>{1, 2, 3, 4, 5}));
    // Stepping past the last row sets eof() but leaves the cursor on row 5.
    QCOMPARE(q.recNo(), 5);
    // One step back from there lands on row 4, not again on row 5, and clears eof().
    q.prior();
    QCOMPARE(q.field(0).asInteger(), 4);
    QVERIFY(!q.eof());
    q.first();
    QVERIFY(q.bof());
    QCOMPARE(q.field(0).asInteger(), 1);
    // prior() on the first row has nowhere to go and stays there.
    q.prior();
    QVERIFY(q.bof());
    q.last();
    // last() sets eof() at once, without a further next().
    QVERIFY(q.eof());
    QCOMPARE(q.field(0).asInteger(), 5);
    q.setRecNo(3);
    QCOMPARE(q.field(0).asInteger(), 3);
    QCOMPARE(q.recordCount(), 5);
    // rowValue() counts rows from 0 while recNo() counts from 1, so row 1 holds ID 2.
    QCOMPARE(q.rowValue(1, 0).toDouble(), 2.0);
    // The cursor changes rows eight times: four steps from 1 to 5, back to 4, first, last, and
    // setRecNo(3). Calls that do not move it may or may not add to the count.
    QVERIFY(scrolls >= 8);
}

void TestEngineCore::locate_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<int>("options");
    QTest::addColumn<int>("expectedId");   // 0 = not found

    QTest::newRow("number") << QStringList{"ID"} << QVariantList{3.0} << 0 << 3;
    // The text "4" must match the number 4, so the value is compared by the field's type and not
    // by its own.
    QTest::newRow("number as text") << QStringList{"ID"} << QVariantList{QStringLiteral("4")} << 0 << 4;
    QTest::newRow("text exact") << QStringList{"NOME"} << QVariantList{QStringLiteral("Item 2")} << 0 << 2;
    QTest::newRow("text wrong case") << QStringList{"NOME"} << QVariantList{QStringLiteral("item 2")} << 0 << 0;
    QTest::newRow("case-insensitive") << QStringList{"NOME"} << QVariantList{QStringLiteral("item 2")}
                                      << int(LocateOption::CaseInsensitive) << 2;
    // "Item 1" also begins "Item 10" and "Item 100"; the first match in row order wins. The cursor
    // starts on row 2, so finding ID 1 shows that the search begins at the top.
    QTest::newRow("partial") << QStringList{"NOME"} << QVariantList{QStringLiteral("Item 1")}
                             << int(LocateOption::PartialKey) << 1;
    QTest::newRow("two fields") << QStringList{"ID", "NOME"} << QVariantList{5.0, QStringLiteral("Item 5")} << 0 << 5;
    QTest::newRow("two fields mismatch") << QStringList{"ID", "NOME"} << QVariantList{5.0, QStringLiteral("Item 4")} << 0 << 0;
    // Opening fetches at most 256 rows, as lazyFetch() checks, so the search has to fetch more to
    // reach row 900.
    QTest::newRow("beyond the first rowset") << QStringList{"ID"} << QVariantList{900.0} << 0 << 900;
    // createItems() gives each item the date 45000 plus its ID, so day 45007 belongs to item 7.
    QTest::newRow("date") << QStringList{"DATA"} << QVariantList{QDateTime(QDate(1899, 12, 30).addDays(45007), QTime(0, 0))} << 0 << 7;
}

void TestEngineCore::locate()
{
    QFETCH(QStringList, fields);
    QFETCH(QVariantList, values);
    QFETCH(int, options);
    QFETCH(int, expectedId);
    EngineFixture f;
    f.createItems(1000);
    Query q;
    q.setSql(QStringLiteral("SELECT * FROM ITENS ORDER BY ID"));
    q.open();
    // Starting on row 2 makes a failed search visible: the cursor must still be on ID 2, neither
    // at the top nor at the end.
    q.setRecNo(2);
    const bool found = q.locate(fields, values, options);
    QCOMPARE(found, expectedId != 0);
    QCOMPARE(q.fieldByName(QStringLiteral("ID")).asInteger(), found ? expectedId : 2);
}

void TestEngineCore::lazyFetch()
{
    EngineFixture f;
    f.createItems(20000);
    Query q;
    q.setSql(QStringLiteral("SELECT * FROM ITENS ORDER BY ID"));
    QSignalSpy appended(&q, &Query::rowsAppended);
    q.open();
    QVERIFY(q.fetchedRowCount() >= 1);
    // Opening reads only a first small part of the 20000 rows; the rest waits until it is asked
    // for.
    QVERIFY(q.fetchedRowCount() <= 256);
    QVERIFY(q.canFetchMore());
    const int before = q.fetchedRowCount();
    q.fetchMore();
    QVERIFY(q.fetchedRowCount() > before);
    QVERIFY(q.fetchedRowCount() < 20000);
    QCOMPARE(appended.size(), 1);
    // The signal carries the indexes of the first and last new row, counted from 0. If 100 rows
    // were there and 50 came, it says 100 and 149.
    QCOMPARE(appended[0][0].toInt(), before);
    QCOMPARE(appended[0][1].toInt(), q.fetchedRowCount() - 1);
    q.fetchMore(10);
    // The IDs run from 1 without gaps, so the last fetched row's ID equals the number of fetched
    // rows. The check holds however many rows fetchMore(10) adds.
    QCOMPARE(q.rowValue(q.fetchedRowCount() - 1, 0).toInt(), q.fetchedRowCount());
    // Moving past the fetched rows fetches more.
    q.setRecNo(5000);
    QCOMPARE(q.field(0).asInteger(), 5000);
    // recordCount() has to read to the end to know the total, so nothing is left to fetch
    // afterwards.
    QCOMPARE(q.recordCount(), 20000);
    QVERIFY(!q.canFetchMore());
    QCOMPARE(q.rowValue(19999, 0).toInt(), 20000);
    // An index one past the last row gives an invalid value and no error.
    QVERIFY(!q.rowValue(20000, 0).isValid());
}

void TestEngineCore::emptyResult()
{
    EngineFixture f;
    f.createItems(0);
    Query q;
    q.setSql(QStringLiteral("SELECT * FROM ITENS"));
    q.open();
    QVERIFY(q.isEmpty());
    // With no rows the cursor is at both ends at once, and recNo() is 0 because there is no
    // current row.
    QVERIFY(q.eof());
    QVERIFY(q.bof());
    QCOMPARE(q.recNo(), 0);
    // The columns are known even without rows, and reading a field then gives NULL instead of
    // failing.
    QCOMPARE(q.fieldCount(), 5);
    QVERIFY(q.field(0).isNull());
    QVERIFY(!q.canFetchMore());
}

void TestEngineCore::databaseErrorCarriesMessageAndLine()
{
    EngineFixture f;
    f.createItems(1);
    Query q;
    // The bad column is on the first of two lines, so the error must pick out that line and keep
    // the comment in it.
    q.setSql(QStringList{QStringLiteral("SELECT NO_SUCH_COLUMN /*prg# 1*/"), QStringLiteral("FROM ITENS")});
    try {
        q.open();
        // Reached only if open() does not throw; without it the test would pass with nothing
        // checked.
        QFAIL("no error");
    } catch (const DatabaseError &e) {
        QVERIFY2(e.databaseMessage().contains(QLatin1String("NO_SUCH_COLUMN"), Qt::CaseInsensitive),
                 qPrintable(e.databaseMessage()));
        QCOMPARE(e.statementLine(), QStringLiteral("SELECT NO_SUCH_COLUMN /*prg# 1*/"));
        QVERIFY(e.message().startsWith(e.databaseMessage()));
        QVERIFY(e.message().endsWith(e.statementLine()));
    }
    QVERIFY(!q.isActive());
}

void TestEngineCore::execSqlRowsAffected()
{
    EngineFixture f;
    f.createItems(5);
    Query q;
    q.setSql(QStringLiteral("UPDATE ITENS SET VALOR = 0 WHERE ID > :ID"));
    q.paramByName(QStringLiteral("ID")).setAsInteger(2);
    q.execSql();
    QCOMPARE(q.rowsAffected(), 3);
    // The same statement runs again and matches no row. The count must become 0 and not stay at
    // the 3 (IDs 3 to 5) from the run before.
    q.paramByName(QStringLiteral("ID")).setAsInteger(99);
    q.execSql();
    QCOMPARE(q.rowsAffected(), 0);
    q.setSql(QStringLiteral("DELETE FROM ITENS"));
    q.execSql();
    // A DELETE without a condition must report all five rows as well.
    QCOMPARE(q.rowsAffected(), 5);
}

void TestEngineCore::statementWithoutRowsCannotOpen()
{
    EngineFixture f;
    f.createItems(2);
    Query q;
    q.setSql(QStringLiteral("DELETE FROM ITENS"));
    // open() has to see that the statement yields no columns before it runs it; otherwise the rows
    // would be gone by the time the error is raised.
    QVERIFY(!errorOf([&] { q.open(); }).isEmpty());
    QCOMPARE(f.count("ITENS"), 2);   // and it did not run
}

// Each private slot runs as a test, and a slot whose name ends in _data supplies the rows for the
// test it is named after.
QTEST_GUILESS_MAIN(TestEngineCore)
#include "tst_engine_core.moc"

// The thirteen utility routines on a fixture database, through the module's alias "Data_Base".

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "devdb/DevDb.h"
#include "tests/support/FixtureDatabase.h"
#include "data/ErpRoutines.h"
#include "data/Utilities.h"
#include "engine/Connection.h"
#include "engine/Database.h"
#include "engine/DateTime.h"
#include "engine/Errors.h"
#include "engine/Query.h"
#include "engine/Routines.h"
#include "ui/DataControls.h"

using testsupport::FixtureDatabase;

// A radio group of the control kit (plain or data-bound) is recognised by its class name.
class DBRadioGroup : public QGroupBox
{
    Q_OBJECT
public:
    using QGroupBox::QGroupBox;
};

namespace {

// The size passed in is what logotipoEmpresa later compares with the decoded logo, so the 7 by 3
// image stored for company 1 must come back as 7 by 3.
QByteArray bitmapBytes(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    QByteArray bytes;
    // The buffer writes straight into this array and does not own it. The array is declared first,
    // so it outlives the buffer and already holds the whole image when it is returned.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// A well-formed image in another format than BMP. Qt itself could read it, so when LogotipoEmpresa
// gives no image for company 3, the reason is the format and not damaged data.
QByteArray pngBytes()
{
    QImage image(QSize(5, 5), QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// What a record-change scenario does to the query before RegistroAlterado is asked.
using Scenario = void (*)(dbe::Query &query);

} // namespace

// A function pointer type must be known to the meta-type system before it can be a test table
// column and be read back with QFETCH. The macro specialises a Qt template, so it stands outside
// the unnamed namespace.
Q_DECLARE_METATYPE(Scenario)

class TestUtilities : public QObject
{
    Q_OBJECT

private:
    // Owned here and replaced for each case. The alias's handle normally points at this fixture's
    // connection, so a case that redirects the handle puts it back before it ends.
    std::unique_ptr<FixtureDatabase> m_db;

    // Goes through the connection that the alias is bound to, so the routines under test see the
    // same session. A null QVariant leaves the session without a company.
    void setSessionCompany(const QVariant &company)
    {
        m_db->connection().execute(QStringLiteral("BEGIN DURVO.PKG_DURVO.SET_EMPRESA(:1); END;"),
                                   {{QStringLiteral("1"), company}});
    }

    // Writes to the table by its name in the file, with two underscores where the routines' SQL
    // has a dot: DURVO_FIS__EMPRESA is the DURVO_FIS.EMPRESA that BuscaValor reads. A logo left
    // out is stored as null.
    void addCompany(int code, const QString &name, const QVariant &logo = QVariant())
    {
        m_db->exec(QStringLiteral("INSERT INTO DURVO_FIS__EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, LOGOTIPO) VALUES (?1, ?2, ?3)"),
                   {code, name, logo});
    }

    // Runs body with the alias unbound and no way to connect, then binds it again.
    template <typename Body>
    void withoutDatabase(Body body)
    {
        dbe::Database &alias = m_db->bindAlias();
        // Copied before the parameters are cleared below, otherwise there would be nothing to
        // restore.
        const QStringList params = alias.params();
        // Handle and parameters both have to go: with only the handle removed, the alias would
        // still hold what is needed to connect again.
        alias.setHandle(nullptr);
        alias.setParams({});
        // A failing check inside body returns from the lambda only, so the restoring lines still
        // run. A body that expects an exception has to catch it itself, as the callers here do.
        body();
        alias.setParams(params);
        alias.setHandle(&m_db->connection());
    }

private Q_SLOTS:
    // Every case (every row of a table too) gets a database of its own: what one case writes
    // (session rows, sequences, configuration, clock) never reaches another.
    void init()
    {
        m_db = std::make_unique<FixtureDatabase>();
        m_db->bindAlias();
        // The three companies cover the logo cases: 1 has a bitmap, 2 has null and 3 has an image
        // of another format. Other cases rely on these codes and names too, so changing one means
        // changing the expected values below.
        addCompany(1, QStringLiteral("Comércio de Peças Ação ltda"), bitmapBytes(QSize(7, 3)));
        addCompany(2, QStringLiteral("Empresa sem logotipo"));
        addCompany(3, QStringLiteral("Empresa com PNG"), pngBytes());
    }

    // Qt Test calls this after a failed case as well, so the next init starts with no fixture left
    // over.
    void cleanup() { m_db.reset(); }

    void nomeEmpresa_data()
    {
        QTest::addColumn<double>("code");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero: all companies") << 0.0 << QStringLiteral("<Todas>");
        QTest::newRow("negative: all companies") << -1.0 << QStringLiteral("<Todas>");
        // a to z become capitals; accented letters stay as stored.
        QTest::newRow("accented name") << 1.0 << QStringLiteral("COMéRCIO DE PEçAS AçãO LTDA");
        // An unknown code gives an empty name and no error, unlike a missing connection, which
        // throws.
        QTest::newRow("no such company") << 99.0 << QString();
    }

    void nomeEmpresa()
    {
        QFETCH(double, code);
        QFETCH(QString, expected);
        QCOMPARE(NomeEmpresa(code), expected);
    }

    void nomeEmpresaAllCompaniesNeedsNoDatabase()
    {
        withoutDatabase([] {
            QCOMPARE(NomeEmpresa(0), QStringLiteral("<Todas>"));
            QCOMPARE(NomeEmpresa(-1), QStringLiteral("<Todas>"));
            // The counterpart that gives the two checks above their meaning: a real company code
            // does throw here, so the alias is truly cut off and the codes 0 and -1 were answered
            // without a query.
            QVERIFY_THROWS_EXCEPTION(dbe::Error, NomeEmpresa(1));
        });
    }

    void logotipoEmpresa_data()
    {
        QTest::addColumn<QVariant>("company");
        QTest::addColumn<QSize>("expectedSize");     // invalid: no image
        QTest::newRow("bitmap") << QVariant(1.0) << QSize(7, 3);
        QTest::newRow("null logo") << QVariant(2.0) << QSize();
        QTest::newRow("not a bitmap stream") << QVariant(3.0) << QSize();
        QTest::newRow("no company row") << QVariant(77.0) << QSize();
        // Here the session itself has no company, whereas the row before names company 77, which
        // has no record. Both must end in no image.
        QTest::newRow("session without company") << QVariant() << QSize();
    }

    void logotipoEmpresa()
    {
        QFETCH(QVariant, company);
        QFETCH(QSize, expectedSize);
        setSessionCompany(company);
        const std::optional<QImage> logo = LogotipoEmpresa();
        // A default QSize is -1 by -1 and so invalid, which lets one column say both whether an
        // image is expected and how large it is.
        QCOMPARE(logo.has_value(), expectedSize.isValid());
        if (logo)
            QCOMPARE(logo->size(), expectedSize);
    }

    void logotipoEmpresaWithoutDatabaseGivesNoImage()
    {
        // Set while the connection is still there. Company 1 does have a readable logo, so a
        // missing image below can only come from the lost connection. The routine must also
        // swallow the failure, since an exception would escape the lambda.
        setSessionCompany(1.0);
        withoutDatabase([] { QVERIFY(!LogotipoEmpresa().has_value()); });
    }

    void usuarioAtual()
    {
        QCOMPARE(UsuarioAtual(), QStringLiteral("COMPRADOR"));
        // Oracle spells the user in capitals whatever the login used.
        auto other = m_db->openConnection(QStringLiteral("gerente"));
        dbe::Database &alias = m_db->bindAlias();
        alias.setHandle(other.get());
        // The name is kept and the handle restored before the comparison. A failing QCOMPARE
        // returns at once, and the alias would then be left pointing at a connection that is
        // destroyed with this function.
        const QString user = UsuarioAtual();
        alias.setHandle(&m_db->connection());
        QCOMPARE(user, QStringLiteral("GERENTE"));
    }

    void buscaValor_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QVariant>("key");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("single line") << "RAZAO_SOCIAL" << QString() << QVariant(2.0)
                                     << QVariant(QStringLiteral("Empresa sem logotipo"));
        // The key column is numeric, yet the text "2" must find the same row as the number 2.
        QTest::newRow("key as text") << "RAZAO_SOCIAL" << QString() << QVariant(QStringLiteral("2"))
                                     << QVariant(QStringLiteral("Empresa sem logotipo"));
        QTest::newRow("condition holds") << "RAZAO_SOCIAL" << "CODIGO_EMPRESA = 2" << QVariant(2.0)
                                         << QVariant(QStringLiteral("Empresa sem logotipo"));
        // The extra condition is added to the key filter and does not replace it: key 2 together
        // with CODIGO_EMPRESA = 1 matches nothing, so the result is null.
        QTest::newRow("condition excludes the row") << "RAZAO_SOCIAL" << "CODIGO_EMPRESA = 1" << QVariant(2.0)
                                                    << QVariant();
        QTest::newRow("no row") << "RAZAO_SOCIAL" << QString() << QVariant(55.0) << QVariant();
        // A row whose column is null gives the same null result as no row at all, so a caller
        // cannot tell the two apart.
        QTest::newRow("null column") << "LOGOTIPO" << QString() << QVariant(2.0) << QVariant();
    }

    void buscaValor()
    {
        QFETCH(QString, column);
        QFETCH(QString, extra);
        QFETCH(QVariant, key);
        QFETCH(QVariant, expected);
        const QVariant value = BuscaValor(QStringLiteral("DURVO_FIS.EMPRESA"), column, QStringLiteral("CODIGO_EMPRESA"),
                                          extra, key);
        // Null is compared first because an expected null has no text to compare. Values are then
        // compared as text, which leaves the variant's type out of the check.
        QCOMPARE(value.isNull(), expected.isNull());
        if (!expected.isNull())
            QCOMPARE(value.toString(), expected.toString());
    }

    void buscaValorDatabaseErrorPropagates()
    {
        // The table name is well formed, so it passes the identifier check and it is the database
        // that refuses it. That error must arrive as DatabaseError, not turned into a null result.
        QVERIFY_THROWS_EXCEPTION(dbe::DatabaseError,
                                 BuscaValor(QStringLiteral("DURVO_FIS.NAO_EXISTE"), QStringLiteral("X"),
                                            QStringLiteral("Y"), QString(), 1));
    }

    // Names outside the identifier pattern never reach the statement; each of these would run.
    void identifiersOutsideThePatternRefused_data()
    {
        // Says which argument receives the bad name: table, column, key column, or the
        // configuration column of ParametroConfig.
        QTest::addColumn<QString>("routine");
        QTest::addColumn<QString>("name");
        QTest::newRow("table with an alias") << "tabela" << "DURVO_FIS.EMPRESA E";
        QTest::newRow("column with a sub-query")
            << "coluna" << "RAZAO_SOCIAL || (SELECT COUNT(*) FROM DURVO_FIS.EMPRESA)";
        QTest::newRow("key column turning the filter off") << "chave" << "1 = 1 OR CODIGO_EMPRESA";
        QTest::newRow("configuration column and another") << "config" << "plano_contas_unificado, ID_CONFIG";
        // Quotes are refused even around a column that exists; the same name without them is
        // accepted in parametroConfig.
        QTest::newRow("quoted configuration column") << "config" << "\"PLANO_CONTAS_UNIFICADO\"";
    }

    void identifiersOutsideThePatternRefused()
    {
        QFETCH(QString, routine);
        QFETCH(QString, name);
        // Only the argument under test is replaced. For "chave" the call gets table
        // DURVO_FIS.EMPRESA, column RAZAO_SOCIAL and the key "1 = 1 OR CODIGO_EMPRESA", so the
        // refusal can only be about the key.
        const QString table = routine == QLatin1String("tabela") ? name : QStringLiteral("DURVO_FIS.EMPRESA");
        const QString column = routine == QLatin1String("coluna") ? name : QStringLiteral("RAZAO_SOCIAL");
        const QString key = routine == QLatin1String("chave") ? name : QStringLiteral("CODIGO_EMPRESA");
        // Stays empty if nothing is thrown, and the comparison at the end then fails, so a name
        // that slips through is noticed.
        QString message;
        try {
            if (routine == QLatin1String("config"))
                ParametroConfig(name);
            else
                BuscaValor(table, column, key, QStringLiteral("CODIGO_EMPRESA = 1"), 1);
        } catch (const dbe::Error &error) {
            message = error.message();
        }
        // The message quotes the name exactly as it was passed. Comparing the full text also rules
        // out an error raised by the database for some other reason.
        QCOMPARE(message, QStringLiteral("Identificador inválido na instrução SQL: \"%1\".").arg(name));
    }

    void sequenceOutsideThePatternRefused()
    {
        const QString lote = QStringLiteral("DURVO_MAT.SQ_SOLICITACAO_LOTE");
        // Drawing a number is the only way used here to learn where the sequence stands, so this
        // call itself advances it by one.
        const double before = ProximoSequencial(lote);
        // Ends in a real sequence, so if the text were run it could draw a number from it and
        // leave a trace.
        const QString name = QStringLiteral("42 SEQUENCIAL, ") + lote;
        QString message;
        try {
            ProximoSequencial(name);
        } catch (const dbe::Error &error) {
            message = error.message();
        }
        QCOMPARE(message, QStringLiteral("Sequence %1 não existe!").arg(name));
        // With one number drawn before, the next must be exactly one higher. Had the refused name
        // advanced the sequence, this would give before + 2.
        QCOMPARE(ProximoSequencial(lote), before + 1);   // nothing ran
    }

    void parametroConfig_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("expected");
        // The three names differ in letter case on purpose: small, mixed and capital spellings
        // must all be accepted.
        QTest::newRow("plano_contas_unificado") << "plano_contas_unificado" << QVariant(1.0);
        QTest::newRow("Utiliza_Baixa_Solicit_Compra") << "Utiliza_Baixa_Solicit_Compra" << QVariant(0.0);
        QTest::newRow("DATA_SOLICITACAO_COMPRA") << "DATA_SOLICITACAO_COMPRA" << QVariant(1.0);
    }

    void parametroConfig()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, expected);
        QCOMPARE(ParametroConfig(column).toDouble(), expected.toDouble());
    }

    void parametroConfigWithoutConfigurationRow()
    {
        m_db->exec(QStringLiteral("DELETE FROM DURVO__CONFIG_DURVO"));
        // An empty configuration table gives null, while a column that does not exist is still an
        // error, even with no row to read.
        QVERIFY(ParametroConfig(QStringLiteral("plano_contas_unificado")).isNull());
        QVERIFY_THROWS_EXCEPTION(dbe::DatabaseError, ParametroConfig(QStringLiteral("COLUNA_QUE_NAO_EXISTE")));
    }

    void empresaPadrao_data()
    {
        QTest::addColumn<QVariant>("company");
        QTest::addColumn<int>("expected");
        QTest::newRow("company 3") << QVariant(3.0) << 3;
        // No company 12 is added in init, so the routine must report the session's value without
        // needing a company record.
        QTest::newRow("company 12") << QVariant(12.0) << 12;
        QTest::newRow("no company: null reads as 0") << QVariant() << 0;
    }

    void empresaPadrao()
    {
        QFETCH(QVariant, company);
        QFETCH(int, expected);
        setSessionCompany(company);
        const QVariant value = EmpresaPadrao();
        // The type is checked apart from the value: the session is given a double or null, yet the
        // caller must get an int. A null variant would also read as 0 through toInt and pass the
        // next check alone.
        QCOMPARE(value.typeId(), int(QMetaType::Int));
        QCOMPARE(value.toInt(), expected);
    }

    void proximoSequencial_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "DURVO_MAT.SQ_SOLICITACAO_COMPRA_ANEXOS";
        // Blanks, tabs and line ends around the name are dropped before it is used, so this row
        // must behave exactly like a clean name.
        QTest::newRow("blanks and control characters around") << " \t DURVO_MAT.SQ_SOLICITACAO_LOTE \r\n";
    }

    void proximoSequencial()
    {
        QFETCH(QString, name);
        const double first = ProximoSequencial(name);
        QVERIFY(first >= 1);
        // Two calls in a row must differ by exactly one, which shows that each call draws one
        // number only.
        QCOMPARE(ProximoSequencial(name), first + 1);
    }

    void proximoSequencialFailures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("message");
        // The name in the message appears without the blanks it was passed with, so trimming comes
        // before the error text is built.
        QTest::newRow("misspelt sequence") << " DURVO_MAT.SQ_SOLICITACAO_LOTES " << true
                                           << QStringLiteral("Sequence DURVO_MAT.SQ_SOLICITACAO_LOTES não existe!");
        // A lost connection is reported with the same text as a missing sequence; callers cannot
        // tell the two failures apart by the message.
        QTest::newRow("no connection") << "DURVO_MAT.SQ_SOLICITACAO_LOTE" << false
                                       << QStringLiteral("Sequence DURVO_MAT.SQ_SOLICITACAO_LOTE não existe!");
    }

    void proximoSequencialFailures()
    {
        QFETCH(QString, name);
        QFETCH(bool, connected);
        QFETCH(QString, message);
        QString caught;
        // Catches everything within the call itself, so it can also serve as the body of
        // withoutDatabase, which must return normally to bind the alias again.
        const auto call = [&] {
            try {
                ProximoSequencial(name);
            } catch (const dbe::DatabaseError &) {
                // DatabaseError is caught apart from the general Error so that a raw database
                // failure is recognised. Its text then replaces the expected message and makes the
                // comparison fail.
                caught = QStringLiteral("the database's own error leaked");
            } catch (const dbe::Error &error) {
                caught = error.message();
            }
        };
        if (connected)
            call();
        else
            withoutDatabase(call);
        QCOMPARE(caught, message);
    }

    void habilitaControles()
    {
        // Parent of all the controls below, directly or through other widgets, so they are deleted
        // with it when the function returns.
        QWidget panel;
        auto *edit = new QLineEdit(&panel);
        auto *memo = new QPlainTextEdit(&panel);
        auto *button = new QPushButton(QStringLiteral("&Grava"), &panel);
        auto *speedButton = new QToolButton(&panel);
        auto *check = new QCheckBox(&panel);
        auto *date = new ui::DateEdit(&panel);
        auto *combo = new QComboBox(&panel);
        combo->setEditable(true);
        auto *grid = new QTableView(&panel);
        auto *radioGroup = new DBRadioGroup(&panel);
        // Must stay untouched itself: the group is switched as one control and the walk does not
        // go into it.
        auto *radioInGroup = new QRadioButton(radioGroup);
        auto *label = new QLabel(QStringLiteral("Material"), &panel);
        auto *groupBox = new QGroupBox(&panel);
        // Two plain containers, the group box and this widget, lie between the panel and the
        // nested controls. The routine has to walk through both without switching either of them.
        auto *nested = new QWidget(groupBox);
        auto *nestedEdit = new QLineEdit(nested);
        auto *nestedButton = new QToolButton(nested);
        auto *nestedCheck = new QCheckBox(nested);
        auto *nestedDate = new ui::DBDateEdit(nested);
        auto *nestedGrid = new QTableView(nested);

        // Controls expected to be disabled as such. Each kind that also appears in the nested
        // container is listed twice, to cover direct and deeper children.
        const QList<QWidget *> switched{memo, button, speedButton, check, date, combo, grid, radioGroup,
                                        nestedButton, nestedCheck, nestedDate, nestedGrid};
        const QList<QLineEdit *> edits{edit, nestedEdit};
        // The line edits are here as well as in the list above: they become read-only, which keeps
        // them enabled, so both conditions are checked.
        const QList<QWidget *> untouched{&panel, label, groupBox, nested, radioInGroup, edit, nestedEdit};

        // Whether the control itself was disabled (a child of a disabled control reads disabled too).
        const auto disabled = [](const QWidget *control) { return control->testAttribute(Qt::WA_ForceDisabled); };

        HabilitaControles(&panel, false);
        for (QWidget *control : switched)
            QVERIFY2(disabled(control), control->metaObject()->className());
        for (QLineEdit *control : edits)
            QVERIFY(control->isReadOnly());
        // Date editors are edit boxes too, but they are switched off, never made read-only.
        for (ui::DateEdit *control : {date, static_cast<ui::DateEdit *>(nestedDate)})
            QVERIFY(!control->isReadOnly());
        for (QWidget *control : untouched)
            QVERIFY2(!disabled(control), control->metaObject()->className());
        // The combo box is disabled as a whole; its own editor is not walked into.
        QVERIFY(!combo->lineEdit()->isReadOnly());

        // The same controls are switched back, so this pass proves that disabling and read-only
        // are both undone, not merely that fresh controls are enabled.
        HabilitaControles(&panel, true);
        for (QWidget *control : switched)
            QVERIFY2(!disabled(control), control->metaObject()->className());
        for (QLineEdit *control : edits)
            QVERIFY(!control->isReadOnly());
    }

    void dataHoraServidor_data()
    {
        QTest::addColumn<double>("offsetHours");
        QTest::newRow("same clock") << 0.0;
        QTest::newRow("server 5 hours ahead") << 5.0;
        QTest::newRow("server 2 hours behind") << -2.0;
    }

    void dataHoraServidor()
    {
        QFETCH(double, offsetHours);
        constexpr int SecondsPerHour = 3600;
        constexpr int AllowedDriftSeconds = 60;
        // Has to come before the new connection is opened. The fixture's own connection was opened
        // in init, before this offset was set, so it cannot be used for the reading.
        devdb::setClockOffset(m_db->fileName(), offsetHours);
        auto connection = m_db->openConnection();     // the offset is read when a connection opens
        dbe::Database &alias = m_db->bindAlias();
        alias.setHandle(connection.get());
        const QDateTime server = DataHoraServidor();
        // Restored before the check, because a failing check returns at once and the local
        // connection goes away with the function.
        alias.setHandle(&m_db->connection());
        const qint64 seconds = QDateTime::currentDateTime().secsTo(server);
        // An offset of 5 hours must give about 18000 seconds and one of -2 hours about -7200. The
        // allowance covers the time that passes between the two clock readings.
        QVERIFY2(qAbs(seconds - offsetHours * SecondsPerHour) < AllowedDriftSeconds, qPrintable(server.toString()));
    }

    void registroAlterado_data()
    {
        QTest::addColumn<Scenario>("scenario");
        QTest::addColumn<bool>("expected");
        // The lambdas capture nothing, which is what lets them convert to the plain function
        // pointer type of the column.
        QTest::newRow("closed query") << Scenario([](dbe::Query &q) { q.close(); }) << false;
        QTest::newRow("empty result") << Scenario([](dbe::Query &q) {
            q.close();
            // No company has code 404, so the query is open but has no current record to compare.
            q.paramByName(QStringLiteral("c")).setAsFloat(404);
            q.open();
        }) << false;
        QTest::newRow("browse, BLOB loaded, not changed") << Scenario([](dbe::Query &q) {
            QVERIFY(!q.fieldByName(QStringLiteral("LOGOTIPO")).isNull());
        }) << false;
        QTest::newRow("edit, nothing assigned") << Scenario([](dbe::Query &q) { q.edit(); }) << false;
        // Assigning a value equal to the stored one is no change: what counts is the comparison of
        // values, not whether the field was written.
        QTest::newRow("edit, same value assigned") << Scenario([](dbe::Query &q) {
            q.edit();
            q.fieldByName(QStringLiteral("RAZAO_SOCIAL")).setAsString(QStringLiteral("Comércio de Peças Ação ltda"));
            q.fieldByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(1);
        }) << false;
        QTest::newRow("edit, text changed") << Scenario([](dbe::Query &q) {
            q.edit();
            q.fieldByName(QStringLiteral("RAZAO_SOCIAL")).setAsString(QStringLiteral("Outra razão"));
        }) << true;
        QTest::newRow("edit, changed and changed back") << Scenario([](dbe::Query &q) {
            q.edit();
            q.fieldByName(QStringLiteral("RAZAO_SOCIAL")).setAsString(QStringLiteral("Outra razão"));
            q.fieldByName(QStringLiteral("RAZAO_SOCIAL")).setAsString(QStringLiteral("Comércio de Peças Ação ltda"));
        }) << false;
        // A 2 by 2 bitmap in place of the stored 7 by 3 one, so the bytes really differ.
        QTest::newRow("edit, BLOB assigned") << Scenario([](dbe::Query &q) {
            q.edit();
            q.fieldByName(QStringLiteral("LOGOTIPO")).setValue(bitmapBytes(QSize(2, 2)));
        }) << true;
        QTest::newRow("insert, nothing filled") << Scenario([](dbe::Query &q) { q.insert(); }) << false;
        // The handler fills the code during the insert, before the user has typed anything. A new
        // record starts out empty, so that one value already counts as a change.
        QTest::newRow("insert, only a default filled") << Scenario([](dbe::Query &q) {
            q.afterInsert = [](dbe::Query &query) { query.fieldByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(9); };
            q.insert();
        }) << true;
    }

    void registroAlterado()
    {
        QFETCH(Scenario, scenario);
        QFETCH(bool, expected);
        dbe::Query query;
        query.setSql(QStringLiteral("SELECT CODIGO_EMPRESA, RAZAO_SOCIAL, LOGOTIPO FROM DURVO_FIS.EMPRESA WHERE CODIGO_EMPRESA = :c"));
        // Opens on company 1, the record whose name the scenarios assign again. The parameter has
        // to be set before the query is opened.
        query.paramByName(QStringLiteral("c")).setAsFloat(1);
        query.open();
        scenario(query);
        QCOMPARE(RegistroAlterado(&query), expected);
        // Drops the pending edit or insert before the query is destroyed. A scenario may have
        // closed the query, so its activity is asked first.
        if (query.isActive() && query.state() != dbe::DataSetState::Browse)
            query.cancel();
    }

    void registroAlteradoWithoutQuery()
    {
        QCOMPARE(RegistroAlterado(nullptr), false);
    }

    void leParametrosSessao()
    {
        struct Row { QString name; QString value; int position; };
        // The positions are deliberately out of step with the order of insertion, so the result
        // shows which of the two is followed. The last three rows are near misses of the prefix
        // and must survive.
        const QList<Row> rows{
            {QStringLiteral("*BDE*USER NAME"), QStringLiteral("COMPRADOR"), 3},
            {QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("2"), 1},
            {QStringLiteral("*BDE*SERVER*BDE* NAME"), QStringLiteral("ERP"), 2},
            {QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("3"), 4},          // a name twice: both kept
            {QStringLiteral("OUTRO"), QStringLiteral("fica"), 5},               // not the host's: stays
            {QStringLiteral("*bde*MINUSCULO"), QStringLiteral("fica"), 6},      // the prefix is case-sensitive
            {QStringLiteral("X*BDE*NO MEIO"), QStringLiteral("fica"), 7},
        };
        for (const Row &row : rows)
            m_db->connection().execute(
                QStringLiteral("INSERT INTO durvo.durvo_session (name, c_value, n_value) VALUES (:1, :2, :3)"),
                {{QStringLiteral("1"), row.name}, {QStringLiteral("2"), row.value}, {QStringLiteral("3"), double(row.position)}});

        // Lines follow the position: 1 LANGUAGE, 2 SERVER NAME, 3 USER NAME, 4 LANGUAGE again. The
        // marker is removed wherever it occurs in a name that starts with it, so "*BDE*SERVER*BDE*
        // NAME" becomes "SERVER NAME".
        QCOMPARE(LeParametrosSessao(),
                 QStringLiteral("LANGUAGE=2\nSERVER NAME=ERP\nUSER NAME=COMPRADOR\nLANGUAGE=3\n"));
        // Reading the parameters also deletes their rows. Only the three names that do not begin
        // with the exact prefix remain, still in order of position.
        QCOMPARE(m_db->value(QStringLiteral("SELECT group_concat(name, '|') FROM (SELECT name FROM DURVO__DURVO_SESSION ORDER BY n_value)")).toString(),
                 QStringLiteral("OUTRO|*bde*MINUSCULO|X*BDE*NO MEIO"));
        // Nothing left to take over: no lines.
        QCOMPARE(LeParametrosSessao(), QString());
    }

    void condicional_data()
    {
        QTest::addColumn<QVariant>("condition");
        QTest::addColumn<QString>("expected");
        QTest::newRow("true") << QVariant(true) << "a";
        QTest::newRow("false") << QVariant(false) << "b";
        QTest::newRow("number 1") << QVariant(1.0) << "a";
        QTest::newRow("number 0") << QVariant(0.0) << "b";
        // Text is judged by its meaning and not by being non-empty, as the "False" row shows.
        QTest::newRow("text True") << QVariant(QStringLiteral("True")) << "a";
        QTest::newRow("text False") << QVariant(QStringLiteral("False")) << "b";
        QTest::newRow("null") << QVariant() << "b";
    }

    void condicional()
    {
        QFETCH(QVariant, condition);
        QFETCH(QString, expected);
        QCOMPARE(Condicional(condition, QStringLiteral("a"), QStringLiteral("b")).toString(), expected);
    }

    void materialBloqueado_data()
    {
        QTest::addColumn<int>("material");
        QTest::addColumn<bool>("expected");
        // Material 101 has history rows 1 of type D and 2 of type B. The higher id decides, so it
        // is blocked although its own situation is A.
        QTest::newRow("latest history row B") << 101 << true;
        QTest::newRow("latest history row D, situation B: history wins") << 102 << false;
        // Material 103 has row 9 of type B inserted before row 5 of type D. Taking the last
        // inserted row would give false; taking the highest id gives true.
        QTest::newRow("highest id wins, not the order of insertion") << 103 << true;
        QTest::newRow("no history, situation B") << 104 << true;
        QTest::newRow("no history, situation A") << 105 << false;
        QTest::newRow("no history, no situation") << 106 << false;
        // Neither a history row nor a material row exists; the answer must be a plain false and
        // not an error.
        QTest::newRow("no such material") << 999 << false;
    }

    void materialBloqueado()
    {
        QFETCH(int, material);
        QFETCH(bool, expected);
        // The whole set is inserted for each table row, which works without key clashes because
        // init provides a fresh database each time.
        const QList<QPair<int, QVariant>> materials{{101, "A"}, {102, "B"}, {103, "A"}, {104, "B"}, {105, "A"}, {106, QVariant()}};
        for (const auto &[code, situation] : materials)
            m_db->exec(QStringLiteral("INSERT INTO DURVO_MAT__MATERIAL (CODIGO_MATERIAL, NOME, SITUACAO) VALUES (?1, ?2, ?3)"),
                       {code, QStringLiteral("Material %1").arg(code), situation});
        struct History { int id; int material; const char *type; };
        const QList<History> history{{1, 101, "D"}, {2, 101, "B"}, {3, 102, "B"}, {4, 102, "D"},
                                     {9, 103, "B"}, {5, 103, "D"}};
        for (const History &row : history)
            m_db->exec(QStringLiteral("INSERT INTO DURVO_MAT__HISTORICO_BLOQUEIO_MATERIAL "
                                      "(ID_HISTORICO_BLOQUEIO_MATERIAL, CODIGO_MATERIAL, TIPO) VALUES (?1, ?2, ?3)"),
                       {row.id, row.material, QString::fromLatin1(row.type)});
        bool blocked = false;
        try {
            blocked = MaterialBloqueado(material);
        } catch (const dbe::Error &error) {
            // Turns an unexpected database error into a failure that shows its message.
            QFAIL(qPrintable(error.message()));
        }
        QCOMPARE(blocked, expected);
    }

    void everyErpRoutineHasASubstitute()
    {
        // Checks only that each declared name is registered as a routine, not what the routine
        // returns. The name is the failure message, so the missing one is shown.
        for (const erp::RoutineDeclaration &routine : erp::routines())
            QVERIFY2(dbe::isRoutine(QString::fromLatin1(routine.name)), routine.name);
    }
};

// Supplies main together with the application object, which must exist before the widgets of
// habilitaControles can be created.
QTEST_MAIN(TestUtilities)
#include "tst_module_utilities.moc"

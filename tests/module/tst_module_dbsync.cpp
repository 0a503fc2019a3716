// DBSync: binding to the host's handle, taking over the session rows, choosing the language;
// and the data module's own connection when no host handed one over.

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "tests/module/ModuleFixture.h"
#include "data/DataModule.h"
#include "data/Utilities.h"
#include "engine/Errors.h"
#include "engine/Query.h"
#include "engine/Session.h"
#include "ui/EventGuard.h"
#include "ui/LanguageDispatcher.h"
#include "ui/MessageService.h"

namespace {

// One input row for the table-driven cases, handed field by field to addSessionRow. Rows are
// inserted in list order, so a list can differ on purpose from the order its positions ask for.
struct SessionRow
{
    QString name;
    QString value;
    // Goes into n_value, the column that decides the order in which DBSync reads the rows.
    int position;
};

// A form that re-translates itself the way every form of the module does.
class TranslatedForm : public QWidget
{
public:
    // Creating a form sends no LanguageChange event, so the first title has to be set here, in
    // whatever language is active at that moment.
    TranslatedForm() { retranslate(); }
    // The source text is the Portuguese one, so translate returns "&Sim" itself when no translator
    // has an entry for it. Borrowing the message service's context lets the form use the
    // translations of the Yes button.
    void retranslate() { setWindowTitle(QCoreApplication::translate("ui::MessageService", "&Sim")); }

protected:
    void changeEvent(QEvent *event) override
    {
        // Qt sends this event to top-level widgets when a translator is installed or removed.
        // Without this branch an open form would keep its old title.
        if (event->type() == QEvent::LanguageChange)
            retranslate();
        QWidget::changeEvent(event);
    }
};

// Deployment settings for the data module's own connection, removed again afterwards.
class Environment
{
public:
    void set(const char *name, const QString &value)
    {
        // Only the pointer is kept, so the name must outlive this object. The callers pass string
        // literals.
        m_names.append(name);
        qputenv(name, value.toUtf8());
    }
    // Variables belong to the whole process, so one left set would configure the connection of a
    // later test. They are unset, not put back to an earlier value.
    ~Environment()
    {
        for (const char *name : std::as_const(m_names))
            qunsetenv(name);
    }

private:
    QList<const char *> m_names;
};

} // namespace

// QTest columns and QFETCH store the list as a metatype. The macro has to stand at global scope,
// after the struct is complete.
Q_DECLARE_METATYPE(QList<SessionRow>)

class TestDbSync : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each test row, so the setting is in place before a row builds its
    // fixture.
    void init()
    {
        // No configuration file of the developer's may leak into the tests.
        qputenv("ERP_MODULE_CONFIG", "/nonexistent/module.conf");
    }

    void sessionParametersTakenOver_data()
    {
        QTest::addColumn<QList<SessionRow>>("rows");
        QTest::addColumn<QStringList>("params");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("yesCaption");

        QTest::newRow("no rows") << QList<SessionRow>{} << QStringList{} << 1 << "&Sim";
        // Inserted as 30, 10, 20 and expected as 10, 20, 30, so neither insertion order nor luck
        // with the names C, A, B can pass this row.
        QTest::newRow("read in n_value order")
            << QList<SessionRow>{{"*BDE*C", "3", 30}, {"*BDE*A", "1", 10}, {"*BDE*B", "2", 20}}
            << QStringList{"A=1", "B=2", "C=3"} << 1 << "&Sim";
        // Both occurrences go: "*BDE*SERVER*BDE* NAME" becomes "SERVER NAME", with the inner space
        // kept.
        QTest::newRow("prefix removed everywhere in the name")
            << QList<SessionRow>{{"*BDE*SERVER*BDE* NAME", "ERP", 1}} << QStringList{"SERVER NAME=ERP"} << 1 << "&Sim";
        QTest::newRow("Spanish") << QList<SessionRow>{{"*BDE*LANGUAGE", "2", 1}} << QStringList{"LANGUAGE=2"} << 2 << "&Si";
        QTest::newRow("English, among other parameters")
            << QList<SessionRow>{{"*BDE*USER NAME", "COMPRADOR", 1}, {"*BDE*LANGUAGE", "3", 2}, {"*BDE*DEFAULT COMPANY", "2", 3}}
            << QStringList{"USER NAME=COMPRADOR", "LANGUAGE=3", "DEFAULT COMPANY=2"} << 3 << "&Yes";
        // An unusable language falls back to 1, but the parameter list still carries the host's
        // text unchanged.
        QTest::newRow("language not a number") << QList<SessionRow>{{"*BDE*LANGUAGE", "dois", 1}}
                                               << QStringList{"LANGUAGE=dois"} << 1 << "&Sim";
        QTest::newRow("language empty") << QList<SessionRow>{{"*BDE*LANGUAGE", "", 1}}
                                        << QStringList{"LANGUAGE="} << 1 << "&Sim";
        QTest::newRow("language out of range") << QList<SessionRow>{{"*BDE*LANGUAGE", "7", 1}}
                                               << QStringList{"LANGUAGE=7"} << 1 << "&Sim";
        // Both rows reach the parameters, sorted to 2 then 3. The language is taken from the first
        // match, so 2 (Spanish) wins although 3 was inserted first.
        QTest::newRow("a name twice: the lower n_value counts")
            << QList<SessionRow>{{"*BDE*LANGUAGE", "3", 2}, {"*BDE*LANGUAGE", "2", 1}}
            << QStringList{"LANGUAGE=2", "LANGUAGE=3"} << 2 << "&Si";
    }

    void sessionParametersTakenOver()
    {
        QFETCH(QList<SessionRow>, rows);
        QFETCH(QStringList, params);
        QFETCH(int, language);
        QFETCH(QString, yesCaption);

        ModuleFixture fixture;
        for (const SessionRow &row : rows)
            fixture.addSessionRow(row.name, row.value, row.position);
        // A row without the prefix must be neither read nor deleted. It is missing from the
        // expected parameters and is the single row counted at the end.
        fixture.addSessionRow(QStringLiteral("OUTRO"), QStringLiteral("não é do host"), 99);

        module::dbSync(&fixture.db->connection());

        QCOMPARE(fixture.database1().params(), params);
        // The module must work on the host's own connection object, so the pointers themselves are
        // compared.
        QCOMPARE(fixture.database1().handle(), &fixture.db->connection());
        QCOMPARE(DataModule_Library->siLangDispatcher_Main->activeLanguage(), language);
        // The dispatcher's number alone would not show that the texts changed, so a translated
        // caption is checked as well.
        QCOMPARE(ui::buttonCaption(ui::MessageButton::Yes), yesCaption);
        QCOMPARE(fixture.prefixedSessionRows(), 0);
        QCOMPARE(fixture.allSessionRows(), 1);
    }

    // The first DBSync deletes the rows it reads, so the second one finds none. It must then start
    // from empty parameters and language 1 instead of keeping "LANGUAGE=3".
    void secondDbSyncWithoutRowsResetsParamsAndLanguage()
    {
        ModuleFixture fixture;
        fixture.addSessionRow(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("3"), 1);
        module::dbSync(&fixture.db->connection());
        QCOMPARE(DataModule_Library->siLangDispatcher_Main->activeLanguage(), 3);

        module::dbSync(&fixture.db->connection());
        QCOMPARE(fixture.database1().params(), QStringList());
        QCOMPARE(DataModule_Library->siLangDispatcher_Main->activeLanguage(), 1);
        QCOMPARE(ui::typeCaption(ui::MessageType::Warning), QStringLiteral("Advertência"));
    }

    void languageChangeRetranslatesOpenForms_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::newRow("Spanish") << "2" << "&Si";
        QTest::newRow("English") << "3" << "&Yes";
    }

    void languageChangeRetranslatesOpenForms()
    {
        QFETCH(QString, language);
        QFETCH(QString, title);
        ModuleFixture fixture;
        // Created before DBSync, so its title starts as "&Sim" and can only change through the
        // LanguageChange event.
        TranslatedForm form;
        form.show();
        fixture.addSessionRow(QStringLiteral("*BDE*LANGUAGE"), language, 1);
        module::dbSync(&fixture.db->connection());
        QCOMPARE(form.windowTitle(), title);
        // Back to Portuguese with the next DBSync.
        module::dbSync(&fixture.db->connection());
        QCOMPARE(form.windowTitle(), QStringLiteral("&Sim"));
    }

    void handleOfAnotherSessionRefused()
    {
        ModuleFixture fixture;
        // Opened with the same parameters as the fixture's connection, so the session is the only
        // thing that can cause the refusal.
        auto foreign = dbe::Connection::open(dbe::Session::byName(QStringLiteral("Outra")),
                                             fixture.db->connectionParams());
        fixture.addSessionRow(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("3"), 1);
        // Stays empty when nothing is thrown, so the comparison below also fails if the handle is
        // accepted.
        QString message;
        try {
            module::dbSync(foreign.get());
        } catch (const dbe::Error &error) {
            message = error.message();
        }
        QCOMPARE(message, QStringLiteral("Database handle owned by a different session"));
        // No earlier DBSync bound a handle here, so a refusal has to leave it null. The waiting
        // row asks for language 3, yet 1 stays active.
        QCOMPARE(fixture.database1().handle(), nullptr);
        QCOMPARE(fixture.prefixedSessionRows(), 1);    // never read
        QCOMPARE(DataModule_Library->siLangDispatcher_Main->activeLanguage(), 1);
    }

    void nullHandleRefused()
    {
        ModuleFixture fixture;
        QVERIFY_THROWS_EXCEPTION(dbe::Error, module::dbSync(nullptr));
    }

    // A handle the engine does not list as open is refused before it is read, and the module keeps
    // what it had: a closed handle (freed memory) and one it never gave out (any pointer).
    void handleNotOpenRefused_data()
    {
        QTest::addColumn<bool>("closed");
        QTest::newRow("closed by the host") << true;
        QTest::newRow("never given by the engine") << false;
    }

    void handleNotOpenRefused()
    {
        QFETCH(bool, closed);
        ModuleFixture fixture;
        fixture.addSessionRow(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("3"), 1);
        // Uses up the first row and leaves the module bound with language 3, the state that the
        // refusal must preserve.
        module::dbSync(&fixture.db->connection());
        // This row is the tell-tale: had the refused call read it, the language would be 2 and no
        // prefixed row would remain.
        fixture.addSessionRow(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("2"), 1);

        // Opened in the default session, so the refusal cannot come from the check for a handle of
        // another session.
        std::unique_ptr<dbe::Connection> other = dbe::Connection::open(dbe::Session::defaultSession(),
                                                                      fixture.db->connectionParams());
        // Taken before the reset below, which destroys the connection. From then on the address
        // serves only as a value to look up.
        void *handle = other.get();
        // Real, readable memory that holds no connection. It lives until the end of the test, so
        // the pointer stays valid during the call.
        QByteArray notAConnection(256, '\xff');
        if (closed)
            other.reset();
        else
            handle = notAConnection.data();
        QString message;
        try {
            module::dbSync(handle);
        } catch (const dbe::Error &error) {
            message = error.message();
        }
        QCOMPARE(message, QStringLiteral("Handle de banco de dados inválido."));
        QCOMPARE(fixture.database1().handle(), &fixture.db->connection());
        QCOMPARE(fixture.prefixedSessionRows(), 1);    // never read
        QCOMPARE(DataModule_Library->siLangDispatcher_Main->activeLanguage(), 3);
    }

    void dbSyncClosesOpenQueries()
    {
        ModuleFixture fixture;
        module::dbSync(&fixture.db->connection());
        dbe::Query screenQuery;
        screenQuery.setSql(QStringLiteral("SELECT ID_CONFIG FROM DURVO.CONFIG_DURVO"));
        screenQuery.open();
        QVERIFY(screenQuery.isActive());

        // Even the same handle counts as a new binding, so queries opened on the previous one are
        // closed.
        module::dbSync(&fixture.db->connection());
        QVERIFY(!screenQuery.isActive());
        // The screen reopens it on the rebound connection.
        screenQuery.open();
        QCOMPARE(screenQuery.fieldByName(QStringLiteral("ID_CONFIG")).asInteger(), 1);
    }

    void errorsGoToTheErrorDialogAfterDbSync()
    {
        ModuleFixture fixture;
        // The handler is installed by DBSync, not by the set-up of the module.
        QVERIFY(!ui::exceptionHandler());
        module::dbSync(&fixture.db->connection());
        QVERIFY(ui::exceptionHandler());
        QString shown;
        // Must be registered before the error is raised: the dialog is modal, and closing it from
        // the callback is what lets guard return.
        ui::whenModalOpens([&shown](QWidget *dialog) {
            shown = dialog->objectName();
            dialog->close();
        });
        ui::guard([] { throw dbe::Error(QStringLiteral("falha qualquer")); });
        QCOMPARE(shown, QStringLiteral("F_Erro"));
    }

    // Without DBSync the first query makes Database1 connect on its own from its design-time
    // parameters and the deployment's settings; the after-connect handler prepares the session.
    void ownConnectionWithoutDbSync_data()
    {
        // An empty value leaves the design-time parameters as they are.
        QTest::addColumn<QString>("defaultCompany");   // empty: the design-time value
        QTest::addColumn<int>("company");
        QTest::newRow("design-time company") << QString() << 1;
        QTest::newRow("DEFAULT COMPANY 4") << "4" << 4;
        QTest::newRow("DEFAULT COMPANY not a number") << "quatro" << 1;
    }

    void ownConnectionWithoutDbSync()
    {
        QFETCH(QString, defaultCompany);
        QFETCH(int, company);
        ModuleFixture fixture;
        Environment environment;
        environment.set("ERP_DRIVER", QStringLiteral("SQLITE"));
        environment.set("ERP_DATABASE", fixture.db->fileName());
        environment.set("ERP_USER_NAME", QStringLiteral("gerente"));
        environment.set("ERP_DURVO_USER_ROLE_PASSWORD", QStringLiteral("Segredo_1"));

        dbe::Database &database = fixture.database1();
        database.setParams(TDataModule_Library::designTimeParams());
        if (!defaultCompany.isEmpty()) {
            QStringList params = database.params();
            // The old line goes first, so the list holds one DEFAULT COMPANY entry and the result
            // does not depend on which of two would count.
            params.removeIf([](const QString &line) { return line.startsWith(QLatin1String("DEFAULT COMPANY=")); });
            params.append(QStringLiteral("DEFAULT COMPANY=") + defaultCompany);
            database.setParams(params);
        }
        // This is the first query and therefore what opens the connection, so it has to come
        // before the check of connected(). The configured "gerente" comes back in upper case.
        QCOMPARE(UsuarioAtual(), QStringLiteral("GERENTE"));
        QVERIFY(database.connected());
        // The fixture's connection is open on the same database file, so this shows that the
        // module made one of its own.
        QVERIFY(database.handle() != &fixture.db->connection());
        QCOMPARE(EmpresaPadrao().toInt(), company);
    }

    // Two different values in a row show that the second call replaces the company set by the
    // first.
    void setEmpresaChangesTheSessionCompany()
    {
        ModuleFixture fixture;
        module::dbSync(&fixture.db->connection());
        DataModule_Library->SetEmpresa(7);
        QCOMPARE(EmpresaPadrao().toInt(), 7);
        DataModule_Library->SetEmpresa(2);
        QCOMPARE(EmpresaPadrao().toInt(), 2);
    }

    // "traducaodevexpress.ini": the file's second language replaces the grids' built-in texts.
    void gridLocalizer_data()
    {
        QTest::addColumn<QByteArray>("file");        // empty: no file at all
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QString>("noData");
        QTest::addColumn<QString>("groupBy");
        // The Spanish section also covers the parsing: blanks around the equals sign are dropped,
        // and the two characters backslash and n become a line break. It has no group caption, so
        // that text stays built-in instead of coming from the Portuguese section.
        const QByteArray twoLanguages = "; grid texts\n"
                                        "[Portuguese]\n"
                                        "GridNoDataInfoText=<Nenhum registro>\n"
                                        "GridGroupByBoxCaption=Arraste aqui\n"
                                        "[Spanish]\n"
                                        "GridNoDataInfoText = <Ningún registro>\\nsin datos\n";
        QTest::newRow("second language, one text replaced") << twoLanguages << true
                                                            << "<Ningún registro>\nsin datos" << "built-in group";
        // The file counts as loaded although it replaces nothing, because its only section is the
        // first language.
        QTest::newRow("one language only") << QByteArray("[Portuguese]\nGridNoDataInfoText=<Nenhum>\n") << true
                                           << "built-in empty" << "built-in group";
        QTest::newRow("no file") << QByteArray() << false << "built-in empty" << "built-in group";
    }

    void gridLocalizer()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, loaded);
        QFETCH(QString, noData);
        QFETCH(QString, groupBy);
        QTemporaryDir folder;
        // The inner scope closes the file when it ends, so its content is on disk before
        // loadLocalizer reads the folder.
        if (!file.isEmpty()) {
            QFile ini(folder.filePath(QStringLiteral("traducaodevexpress.ini")));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write(file);
        }
        // The localizer is one instance shared by the process. Clearing it here makes a row
        // independent of texts loaded earlier.
        ui::GridLocalizer::instance().clear();
        QCOMPARE(TDataModule_Library::loadLocalizer(folder.path()), loaded);
        const ui::GridLocalizer &localizer = ui::GridLocalizer::instance();
        QCOMPARE(localizer.text(QStringLiteral("GridNoDataInfoText"), QStringLiteral("built-in empty")), noData);
        QCOMPARE(localizer.text(QStringLiteral("GridGroupByBoxCaption"), QStringLiteral("built-in group")), groupBy);
        ui::GridLocalizer::instance().clear();
    }

    void ownConnectionNeedsTheRolePassword_data()
    {
        // The marker is needed because an empty password is a case of its own, different from a
        // variable that is not set.
        QTest::addColumn<QString>("password");     // "-" : not set at all
        QTest::newRow("not configured") << "-";
        QTest::newRow("empty") << "";
        // The double quote would end a quoted name in the SQL text, and the rest would then be
        // read as part of the statement.
        QTest::newRow("could end the quoted name") << "abc\" IDENTIFIED BY x";
    }

    void ownConnectionNeedsTheRolePassword()
    {
        QFETCH(QString, password);
        ModuleFixture fixture;
        Environment environment;
        environment.set("ERP_DRIVER", QStringLiteral("SQLITE"));
        environment.set("ERP_DATABASE", fixture.db->fileName());
        if (password != QLatin1String("-"))
            environment.set("ERP_DURVO_USER_ROLE_PASSWORD", password);
        fixture.database1().setParams(TDataModule_Library::designTimeParams());

        QString message;
        try {
            // The result does not matter. The call is made because a first query forces the
            // connection attempt, which has to fail with an engine error.
            UsuarioAtual();
        } catch (const dbe::Error &error) {
            message = error.message();
        }
        QVERIFY(!message.isEmpty());
        // Every string contains the empty one, and "-" is only the marker, so the search makes
        // sense for the longer password alone.
        if (password.size() > 1)
            QVERIFY2(!message.contains(password), qPrintable(message));   // the secret is never shown
        QVERIFY(!fixture.database1().connected());
    }
};

// The forms and dialogs need a QApplication, which this macro creates when the test is built with
// Qt Widgets. It then runs the private slots, using each _data slot to supply the rows of its
// test.
QTEST_MAIN(TestDbSync)
#include "tst_module_dbsync.moc"

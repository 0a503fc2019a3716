// ex_solicitacao_compra_usuario and LibExit: the modal start with its clock check, the non-modal
// start, and what LibExit and the library's unloading free.

#include <QTest>

#include "tests/module/ModuleFixture.h"
#include "tests/support/FixtureMain.h"
#include "data/DataModule.h"
#include "engine/Errors.h"
#include "errors/U_Erro.h"
#include "lookup/C_PesquisaGlobal.h"
#include "lookup/C_PesquisaGlobal2.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "lookup/C_PesquisaGlobal5Report.h"
#include "module/ScreenFactory.h"

#include <QDialog>
#include <QRadioButton>
#include "ui/EventGuard.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/ScriptedMessages.h"

namespace {
const QString ClockWarning = QStringLiteral("Data/hora do servidor é muito diferente do computador local.");
const QString ScreenCaption = QStringLiteral("Solicitação de Compra");
enum class Lookup { First, Second, Fifth };

// The module's variable of a lookup generation and the lookups' own accessor for it.
QPointer<QWidget> &moduleVariable(Lookup which)
{
    switch (which) {
    case Lookup::First:
        return module::F_PesquisaGlobal;
    case Lookup::Second:
        return module::F_PesquisaGlobal2;
    case Lookup::Fifth:
        break;
    }
    return module::F_PesquisaGlobal5;
}

lookup::LookupDialog *lookupInstance(Lookup which)
{
    switch (which) {
    case Lookup::First:
        return lookup::F_PesquisaGlobal();
    case Lookup::Second:
        return lookup::F_PesquisaGlobal2();
    case Lookup::Fifth:
        break;
    }
    return lookup::F_PesquisaGlobal5();
}
constexpr double MinuteInHours = 1.0 / 60;
} // namespace

Q_DECLARE_METATYPE(Lookup)

class TestEntry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The entry point's road is under test here, not the list screen (its own tests and the C
    // host cover it): a plain window with the screen's caption stands in for it.
    void initTestCase()
    {
        setSolicitacaoCompraLoteCreator([](QWidget *owner) -> QWidget * {
            auto *screen = new QDialog(owner, Qt::Window);
            screen->setWindowTitle(ScreenCaption);
            return screen;
        });
    }

    void init() { qputenv("ERP_MODULE_CONFIG", "/nonexistent/module.conf"); }

    // The bounds themselves, on day numbers that binary floating point holds exactly.
    void clocksDiffer_data()
    {
        QTest::addColumn<double>("server");
        QTest::addColumn<double>("local");
        QTest::addColumn<bool>("differ");
        constexpr double Day = 45000.5;
        constexpr double Millisecond = 1.0 / 86400000;
        QTest::newRow("same") << Day << Day << false;
        QTest::newRow("server exactly 0.125 ahead") << Day + 0.125 << Day << false;
        QTest::newRow("server exactly 0.125 behind") << Day - 0.125 << Day << false;
        QTest::newRow("a millisecond more ahead") << Day + 0.125 + Millisecond << Day << true;
        QTest::newRow("a millisecond more behind") << Day - 0.125 - Millisecond << Day << true;
        QTest::newRow("a millisecond less ahead") << Day + 0.125 - Millisecond << Day << false;
        QTest::newRow("four hours ahead") << Day + 4.0 / 24 << Day << true;
        QTest::newRow("four hours behind") << Day - 4.0 / 24 << Day << true;
    }

    void clocksDiffer()
    {
        QFETCH(double, server);
        QFETCH(double, local);
        QFETCH(bool, differ);
        QCOMPARE(module::clocksDiffer(server, local), differ);
    }

    // The whole modal road with the server clock of the development database offset.
    void modalStartChecksTheClock_data()
    {
        QTest::addColumn<double>("offsetHours");
        QTest::addColumn<bool>("shown");
        QTest::newRow("same clock") << 0.0 << true;
        // SYSDATE keeps whole seconds, so the server is never ahead by more than the offset.
        QTest::newRow("exactly three hours ahead") << 3.0 << true;
        QTest::newRow("a minute more ahead") << 3.0 + MinuteInHours << false;
        QTest::newRow("a minute less behind") << -3.0 + MinuteInHours << true;
        QTest::newRow("a minute more behind") << -3.0 - MinuteInHours << false;
        QTest::newRow("four hours ahead") << 4.0 << false;
        QTest::newRow("four hours behind") << -4.0 << false;
    }

    void modalStartChecksTheClock()
    {
        QFETCH(double, offsetHours);
        QFETCH(bool, shown);
        ModuleFixture fixture;
        fixture.db->setClockOffset(offsetHours);   // before the connection opens
        module::dbSync(&fixture.db->connection());

        ui::ScriptedMessages messages;
        if (!shown)
            messages.expect(ui::MessageType::Warning, ClockWarning);
        QString caption;
        ui::whenModalOpens([&caption](QWidget *screen) {
            caption = screen->windowTitle();
            screen->close();
        });

        module::openScreen(true);

        QCOMPARE(caption, shown ? ScreenCaption : QString());
        QCOMPARE(ui::pendingModalCallbacks(), shown ? 0 : 1);
        QVERIFY(messages.allConsumed());
        // Freed in both cases.
        QVERIFY(module::F_SolicitacaoCompraLote.isNull());
    }

    void modalScreenFreedWhenTheClockQueryFails()
    {
        ModuleFixture fixture;   // no DBSync, no deployment settings: Database1 cannot connect
        ui::ScriptedMessages messages;
        QVERIFY_THROWS_EXCEPTION(dbe::Error, module::openScreen(true));
        QVERIFY(module::F_SolicitacaoCompraLote.isNull());
        QVERIFY(messages.shown().isEmpty());
    }

    void nonModalStartIgnoresTheClock()
    {
        ModuleFixture fixture;
        fixture.db->setClockOffset(6);
        module::dbSync(&fixture.db->connection());
        ui::ScriptedMessages messages;    // any message box fails the test

        module::openScreen(false);

        QPointer<QWidget> screen = module::F_SolicitacaoCompraLote;
        QVERIFY(screen);
        QVERIFY(screen->isVisible());
        QVERIFY(screen->isWindow());
        QCOMPARE(screen->windowTitle(), ScreenCaption);
        // Closing only hides it.
        screen->close();
        QVERIFY(screen);
        QVERIFY(!screen->isVisible());
    }

    void twoNonModalStartsLiveUntilTheLibraryUnloads()
    {
        auto fixture = std::make_unique<ModuleFixture>();
        module::dbSync(&fixture->db->connection());

        module::openScreen(false);
        QPointer<QWidget> first = module::F_SolicitacaoCompraLote;
        module::openScreen(false);
        QPointer<QWidget> second = module::F_SolicitacaoCompraLote;
        QVERIFY(first && second);
        QVERIFY(first != second);
        QVERIFY(first->isVisible() && second->isVisible());

        module::libExit();
        QVERIFY(first && second);             // LibExit leaves the screens alone
        module::detach();                     // the library unloads
        QVERIFY(!first && !second);
    }

    void lookupsLiveFromSetUpToLibExit_data()
    {
        QTest::addColumn<Lookup>("which");
        QTest::addColumn<bool>("libExitCalled");
        for (const auto &[name, which] : {std::pair{"F_PesquisaGlobal", Lookup::First},
                                          std::pair{"F_PesquisaGlobal2", Lookup::Second},
                                          std::pair{"F_PesquisaGlobal5", Lookup::Fifth}}) {
            QTest::addRow("%s, LibExit", name) << which << true;
            QTest::addRow("%s, unload without LibExit", name) << which << false;
        }
    }

    // The set-up makes one instance of each lookup, owned by the module's main window; every
    // call gets that instance back (the case mode chosen in one opening is there in the next);
    // LibExit frees it once, and the unloading frees nothing twice.
    void lookupsLiveFromSetUpToLibExit()
    {
        QFETCH(Lookup, which);
        QFETCH(bool, libExitCalled);
        auto fixture = std::make_unique<ModuleFixture>();
        QPointer<QWidget> created = moduleVariable(which);
        QVERIFY(created);
        QCOMPARE(created->parentWidget(), module::ModuleApplication::instance()->mainWindow());
        QVERIFY(created->isWindow() && !created->isVisible());

        lookup::LookupDialog *dialog = lookupInstance(which);
        QCOMPARE(static_cast<QWidget *>(dialog), created.data());
        dialog->RadioIdentico->setChecked(true);
        QCOMPARE(lookupInstance(which), dialog);
        QVERIFY(lookupInstance(which)->RadioIdentico->isChecked());

        if (libExitCalled) {
            module::libExit();
            QVERIFY(!created);
            QVERIFY(moduleVariable(which).isNull());
        }
        module::detach();
        QVERIFY(!created);
        QVERIFY(moduleVariable(which).isNull());
        fixture.reset();   // LibExit and the unloading again: nothing left to free
    }

    // The report lookup is made by the set-up like the others, but LibExit leaves it: it goes
    // with the application object when the library unloads.
    void reportLookupLivesUntilUnload()
    {
        auto fixture = std::make_unique<ModuleFixture>();
        QPointer<QWidget> created = module::F_PesquisaGlobal5Report.data();
        QVERIFY(created);
        QCOMPARE(created->parentWidget(), module::ModuleApplication::instance()->mainWindow());
        QCOMPARE(static_cast<QWidget *>(lookup::F_PesquisaGlobal5Report()), created.data());

        module::libExit();
        QVERIFY(created);
        module::detach();
        QVERIFY(!created);
        QVERIFY(module::F_PesquisaGlobal5Report.isNull());
        fixture.reset();
    }

    void libExitFreesTheModuleWideObjects()
    {
        ModuleFixture fixture;
        module::dbSync(&fixture.db->connection());
        QPointer<TF_Erro> errorDialog = F_Erro.data();
        QPointer<TDataModule_Library> dataModule = DataModule_Library.data();
        QVERIFY(errorDialog && dataModule);

        module::libExit();

        QVERIFY(F_Erro.isNull() && DataModule_Library.isNull());
        QVERIFY(!errorDialog && !dataModule);
        QVERIFY(!ui::exceptionHandler());
        QCOMPARE(module::state(), module::State::Finalised);
        // No export may be called after LibExit: refused instead of using freed objects.
        QVERIFY_THROWS_EXCEPTION(dbe::Error, module::openScreen(false));
        QVERIFY_THROWS_EXCEPTION(dbe::Error, module::dbSync(&fixture.db->connection()));
    }
};

FIXTURE_TEST_MAIN(TestEntry)
#include "tst_module_entry.moc"

#pragma once

// The module set up as a host would have it, on a fixture database: the module-wide objects
// created (as at load time), and helpers to write the session rows the host hands over.

#include <QTest>
#include <memory>

#include "tests/support/FixtureDatabase.h"
#include "data/DataModule.h"
#include "engine/Connection.h"
#include "engine/Database.h"
#include "module/ModuleApplication.h"
#include "tests/support/ModalDriver.h"

struct ModuleFixture
{
    std::unique_ptr<testsupport::FixtureDatabase> db;

    explicit ModuleFixture(testsupport::FixtureDatabase::Content content = testsupport::FixtureDatabase::Empty)
        : db(std::make_unique<testsupport::FixtureDatabase>(content))
    {
        module::attach();
    }

    ~ModuleFixture()
    {
        ui::clearModalCallbacks();
        module::libExit();
        module::detach();
        db.reset();
    }

    // One session row as the host writes it: name, value, position.
    void addSessionRow(const QString &name, const QString &value, int position)
    {
        db->connection().execute(
            QStringLiteral("INSERT INTO durvo.durvo_session (name, c_value, n_value) VALUES (:1, :2, :3)"),
            {{QStringLiteral("1"), name}, {QStringLiteral("2"), value}, {QStringLiteral("3"), double(position)}});
    }

    // Rows of durvo.durvo_session whose name begins with the host's prefix, and all rows.
    int prefixedSessionRows()
    {
        return db->value(QStringLiteral("SELECT COUNT(*) FROM DURVO__DURVO_SESSION WHERE substr(name, 1, 5) = '*BDE*'")).toInt();
    }
    int allSessionRows() { return db->value(QStringLiteral("SELECT COUNT(*) FROM DURVO__DURVO_SESSION")).toInt(); }

    dbe::Database &database1() { return *DataModule_Library->Database1; }
};

#pragma once

// One trial's world for the reliability runner: a private copy of a demo development database
// (built once per process, copied per trial so every trial starts from the same rows), served as
// "Data_Base" on the Default session, failures reaching the application handler kept, and
// message boxes answered from a script.

#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>

#include "bench/concurrency/BatchSaves.h"
#include "engine/Query.h"
#include "engine/UpdateSql.h"
#include "tests/support/ScreenDriver.h"
#include "ui/MessageService.h"

struct sqlite3;

namespace dbe {
class Connection;
class Database;
}

namespace reliability {

// Every row of every table, cell by cell (SQLite's quote() of each value).
struct Dump
{
    // table name -> rows -> cells
    QMap<QString, QList<QStringList>> tables;
    bool operator==(const Dump &other) const { return tables == other.tables; }
    // Tables whose rows differ, for a report.
    QStringList differingTables(const Dump &other) const;
    // The first row that differs, both sides, for a report.
    QString firstDifference(const Dump &other) const;
};

// Answers message boxes: a box whose text starts with an answered prefix gets that answer, any
// other gets its default button and is kept in unexpected().
class AnsweringMessages final : public ui::MessageService
{
public:
    AnsweringMessages();
    ~AnsweringMessages() override;
    AnsweringMessages(const AnsweringMessages &) = delete;
    AnsweringMessages &operator=(const AnsweringMessages &) = delete;

    void answer(const QString &prefix, ui::MessageButton button) { m_answers.append({prefix, button}); }
    QStringList shown() const { return m_shown; }
    QStringList unexpected() const { return m_unexpected; }
    void clear()
    {
        m_shown.clear();
        m_unexpected.clear();
    }
    ui::MessageButton show(ui::MessageType type, const QString &text, ui::MessageButtons buttons,
                           ui::MessageButton defaultButton, QWidget *parent) override;

private:
    QList<QPair<QString, ui::MessageButton>> m_answers;
    QStringList m_shown;
    QStringList m_unexpected;
    ui::MessageService *m_previous = nullptr;
};

// The dump of a database through its SQLite handle (rows sorted, so the order SQLite returns
// them in does not count).
Dump dumpDatabase(sqlite3 *db);

// A batch row as the request list holds it, on "Data_Base", saved with the list's own update
// statement (framework::gravaRegistro on `query`).
struct BatchRow : concurrency::BatchHeader
{
    explicit BatchRow(double id) : BatchHeader(QStringLiteral("Data_Base"), id) {}
};

class Scene
{
public:
    // A copy of the demo database (the template is built on first use, in a folder of the
    // process), or of the given file.
    Scene();
    explicit Scene(const QString &sourceFile);
    ~Scene();
    Scene(const Scene &) = delete;
    Scene &operator=(const Scene &) = delete;

    QString fileName() const { return m_fileName; }
    static QStringList connectionParams(const QString &file, const QString &user = QStringLiteral("COMPRADOR"));
    dbe::Connection &connection() { return *m_connection; }

    // Native SQLite on the scene's connection.
    QVariant value(const QString &nativeSql, const QVariantList &args = {});
    void exec(const QString &nativeSql, const QVariantList &args = {}) { value(nativeSql, args); }
    Dump dump();
    // Texts stored beyond the size their column declares (VARCHAR2(n)), "table.column: length"
    // each: the development database stores them, the production database refuses them.
    QStringList oversizedTexts();

    testsupport::ReportedErrors errors;
    AnsweringMessages messages;

    // The template's file, built once per process.
    static QString demoTemplate();

private:
    void open(const QString &sourceFile);

    QTemporaryDir m_folder;
    QString m_fileName;
    std::unique_ptr<dbe::Connection> m_connection;
    std::unique_ptr<dbe::Database> m_database;
};

} // namespace reliability
